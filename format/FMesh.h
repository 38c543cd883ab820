#ifndef VRK_FORMAT_FMESH_H
#define VRK_FORMAT_FMESH_H

#include <cstdint>
#include <vector>

#include "vrk/format/FVector.h"
#include "vrk/format/FVector2D.h"

namespace vrk {

/// One mesh: vertex data lists and the material it uses.
///
/// `MaterialIndex` follows the scene's index convention: in a file and in a scene built for writing
/// it is the 1-based position in the scene's material list with 0 for none; after reading it is
/// 0-based with -1 for none.
struct FMesh {
    std::vector<FVector> Vectors1;
    std::vector<FVector> Vectors2;
    std::vector<FVector> Vectors3;
    std::vector<std::uint32_t> Values1;
    std::vector<FVector2D> Vectors2D;
    std::vector<std::uint32_t> Values2;
    std::int32_t MaterialIndex = 0;
    /// Carried by files of version 2 and later; false otherwise.
    bool Flag = false;

    /// Exchanges every field with `other`; the lists exchange their storage.
    void swap(FMesh& other) noexcept;
};

}  // namespace vrk

#endif  // VRK_FORMAT_FMESH_H
