#ifndef VRK_FORMAT_FMODEL_H
#define VRK_FORMAT_FMODEL_H

#include <string>

#include "vrk/format/FTransform.h"

namespace vrk {

/// A named placement. In a file: `Name` (wide string), then `Transform`.
struct FModel {
    std::u16string Name;
    FTransform Transform;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FMODEL_H
