/*
 * Exchanges two meshes in constant time, since the vectors trade buffers; a field added to `FMesh`
 * needs its own line here.
 */
#include "vrk/format/FMesh.h"

#include <utility>

namespace vrk {

void FMesh::swap(FMesh& other) noexcept {
    Vectors1.swap(other.Vectors1);
    Vectors2.swap(other.Vectors2);
    Vectors3.swap(other.Vectors3);
    Values1.swap(other.Values1);
    Vectors2D.swap(other.Vectors2D);
    Values2.swap(other.Values2);
    std::swap(MaterialIndex, other.MaterialIndex);
    std::swap(Flag, other.Flag);
}

}  // namespace vrk
