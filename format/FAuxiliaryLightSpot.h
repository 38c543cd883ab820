#ifndef VRK_FORMAT_FAUXILIARYLIGHTSPOT_H
#define VRK_FORMAT_FAUXILIARYLIGHTSPOT_H

#include <string>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector.h"

namespace vrk {

/// An auxiliary spot light (light tag 5). Its first ten fields are those of `FLightSpot`.
/// `Value6` is stored in every version as one byte: non-zero reads as 2.0, zero as 1.0 (the writer
/// stores a non-zero byte for any value other than 1.0).
struct FAuxiliaryLightSpot {
    FVector Vector1;
    FVector Vector2;
    bool Flag1 = false;  // version 2
    float Value1 = 0.0f;
    float Value2 = 0.0f;
    FLinearColor Color;
    float Value3 = 0.0f;
    float Value4 = 0.0f;
    std::u16string Name;
    float Value5 = 0.0f;  // version 2
    float Value6 = 1.0f;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FAUXILIARYLIGHTSPOT_H
