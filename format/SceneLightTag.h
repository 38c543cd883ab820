#ifndef VRK_FORMAT_SCENELIGHTTAG_H
#define VRK_FORMAT_SCENELIGHTTAG_H

#include <cstdint>

namespace vrk {

/// The 16-bit tag that precedes each light record in a scene file's light section and names the
/// record that follows it. A reader treats any other tag as an entry with no record after it.
enum SceneLightTag : std::uint16_t {
    kPointLightTag = 1,
    kSpotLightTag = 2,
    kDirectLightTag = 3,
    kAuxiliaryPointLightTag = 4,
    kAuxiliarySpotLightTag = 5,
    kLineLightTag = 6,
    kMeshLightTag = 7,
    kRectangleLightTag = 8,
};

}  // namespace vrk

#endif  // VRK_FORMAT_SCENELIGHTTAG_H
