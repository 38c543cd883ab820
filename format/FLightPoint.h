#ifndef VRK_FORMAT_FLIGHTPOINT_H
#define VRK_FORMAT_FLIGHTPOINT_H

#include <string>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector.h"

namespace vrk {

/// The first seven fields of a point light, which an auxiliary point light (`FAuxiliaryLightPoint`)
/// shares. Fields marked "version 2" are carried by files of version 2 and later; a record read from
/// an older file keeps their defaults (false / 0).
struct FLightPointFields {
    FVector Vector;
    bool Flag1 = false;  // version 2
    FLinearColor Color;
    float Value1 = 0.0f;
    float Value2 = 0.0f;
    std::u16string Name;
    float Value3 = 0.0f;  // version 2
};

/// A point light (light tag 1): the shared fields, then `Flag2`.
struct FLightPoint : FLightPointFields {
    bool Flag2 = false;  // version 2
};

}  // namespace vrk

#endif  // VRK_FORMAT_FLIGHTPOINT_H
