#ifndef VRK_FORMAT_FPROPERTY_H
#define VRK_FORMAT_FPROPERTY_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vrk/format/FTransform.h"

namespace vrk {

/// A named property of a scene: a map of named 32-bit values and a list of placements.
/// In a file: `Name` (wide string), `Entries` (entry count, then key and value per entry),
/// `Transforms` (count, then the transforms).
struct FProperty {
    std::u16string Name;
    /// Ordered by comparing the 16-bit units of the keys.
    std::map<std::u16string, std::uint32_t> Entries;
    std::vector<FTransform> Transforms;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FPROPERTY_H
