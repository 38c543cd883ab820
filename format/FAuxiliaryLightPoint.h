#ifndef VRK_FORMAT_FAUXILIARYLIGHTPOINT_H
#define VRK_FORMAT_FAUXILIARYLIGHTPOINT_H

#include "vrk/format/FLightPoint.h"

namespace vrk {

/// An auxiliary point light (light tag 4): the fields of a point light (`FLightPointFields`) but its
/// last, then `Value4`. `Value4` is stored in every version as one byte: non-zero reads as 2.0, zero
/// as 1.0 (the writer stores a non-zero byte for any value other than 1.0).
struct FAuxiliaryLightPoint : FLightPointFields {
    float Value4 = 1.0f;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FAUXILIARYLIGHTPOINT_H
