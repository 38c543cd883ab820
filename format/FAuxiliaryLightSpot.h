#ifndef VRK_FORMAT_FAUXILIARYLIGHTSPOT_H
#define VRK_FORMAT_FAUXILIARYLIGHTSPOT_H

#include "vrk/format/FLightSpot.h"

namespace vrk {

/// An auxiliary spot light (light tag 5): the fields of a spot light (`FLightSpotFields`) but its
/// last, then `Value6`. `Value6` is stored in every version as one byte: non-zero reads as 2.0, zero
/// as 1.0 (the writer stores a non-zero byte for any value other than 1.0).
struct FAuxiliaryLightSpot : FLightSpotFields {
    float Value6 = 1.0f;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FAUXILIARYLIGHTSPOT_H
