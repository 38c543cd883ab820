#ifndef VRK_FORMAT_FAUXILIARYLIGHTPOINT_H
#define VRK_FORMAT_FAUXILIARYLIGHTPOINT_H

#include <string>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector.h"

namespace vrk {

/// An auxiliary point light (light tag 4). Its first seven fields are those of `FLightPoint`.
/// `Value4` is stored in every version as one byte: non-zero reads as 2.0, zero as 1.0 (the writer
/// stores a non-zero byte for any value other than 1.0).
struct FAuxiliaryLightPoint {
    FVector Vector;
    bool Flag1 = false;  // version 2
    FLinearColor Color;
    float Value1 = 0.0f;
    float Value2 = 0.0f;
    std::u16string Name;
    float Value3 = 0.0f;  // version 2
    float Value4 = 1.0f;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FAUXILIARYLIGHTPOINT_H
