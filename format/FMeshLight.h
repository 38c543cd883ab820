#ifndef VRK_FORMAT_FMESHLIGHT_H
#define VRK_FORMAT_FMESHLIGHT_H

#include <cstdint>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FTransform.h"

namespace vrk {

/// A line light (light tag 6) or mesh light (light tag 7).
///
/// `Index` follows the scene's index convention: 1-based with 0 for none in a file and in a scene
/// built for writing; the scene file reader lowers it by 1 (so "none" reads as 0xFFFFFFFF).
struct FMeshLight {
    std::uint32_t Index = 0;
    FTransform Transform;
    bool Flag1 = true;  // version 4
    FLinearColor Color;
    float Value1 = 0.0f;
    float Value2 = 0.0f;
    bool Flag2 = false;
    bool Flag3 = false;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FMESHLIGHT_H
