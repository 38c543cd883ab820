#ifndef VRK_FORMAT_FCAMERA_H
#define VRK_FORMAT_FCAMERA_H

#include <cstdint>

#include "vrk/format/FVector.h"

namespace vrk {

/// One camera of a task file. In a file (in this order): `Vector1`, `Vector2`, `Vector3`, `Value1`,
/// `Flag` (one byte, only from task version 2 on), `resolution_x`, `resolution_y`: 48 bytes before
/// version 2, 49 from version 2 on.
struct FCamera {
    FVector Vector1;
    FVector Vector2;
    FVector Vector3;
    /// Stays true for cameras of version-1 files, which do not carry it.
    bool Flag = true;
    float Value1 = 0.0f;
    /// Output image width and height in pixels.
    std::uint32_t resolution_x = 0;
    std::uint32_t resolution_y = 0;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FCAMERA_H
