#ifndef VRK_FORMAT_FRECTANGLELIGHT_H
#define VRK_FORMAT_FRECTANGLELIGHT_H

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FTransform.h"
#include "vrk/format/FVector2D.h"

namespace vrk {

/// A rectangle light (light tag 8) of size `Vector2D`.
struct FRectangleLight {
    FVector2D Vector2D;
    FTransform Transform;
    bool Flag1 = true;  // version 4
    FLinearColor Color;
    float Value1 = 0.0f;
    float Value2 = 0.0f;
    bool Flag2 = false;
    bool Flag3 = false;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FRECTANGLELIGHT_H
