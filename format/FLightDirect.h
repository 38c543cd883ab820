#ifndef VRK_FORMAT_FLIGHTDIRECT_H
#define VRK_FORMAT_FLIGHTDIRECT_H

#include "vrk/format/FLinearColor.h"
#include "vrk/format/FVector.h"

namespace vrk {

/// A directional light (light tag 3). 36 bytes in a file at every version.
struct FLightDirect {
    FVector Vector;
    FLinearColor Color;
    float Value1 = 0.0f;
    float Value2 = 0.0f;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FLIGHTDIRECT_H
