#ifndef VRK_FORMAT_FLIGHTSPOT_H
#define VRK_FORMAT_FLIGHTSPOT_H

#include <string>

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector.h"

namespace vrk {

/// The first ten fields of a spot light, which an auxiliary spot light (`FAuxiliaryLightSpot`)
/// shares. Fields marked "version 2" are carried by files of version 2 and later; a record read from
/// an older file keeps their defaults (false / 0).
struct FLightSpotFields {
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
};

/// A spot light (light tag 2): the shared fields, then `Flag2`.
struct FLightSpot : FLightSpotFields {
    bool Flag2 = false;  // version 2
};

}  // namespace vrk

#endif  // VRK_FORMAT_FLIGHTSPOT_H
