#include "format/SceneIndices.h"

#include <cstdint>

namespace vrk {
namespace {

// Unsigned arithmetic: a damaged file may hold any value, and the raise must wrap rather than overflow.
std::int32_t raised(std::int32_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

void raiseNodeIndices(FSceneNode& node) {
    for (std::int32_t& index : node.Indices) index = raised(index);
    for (FSceneNode& child : node.Children) raiseNodeIndices(child);
}

}  // namespace

void raiseIndicesForWriting(FCRScene& scene) {
    for (FMesh& mesh : scene.Meshes) mesh.MaterialIndex = raised(mesh.MaterialIndex);
    raiseNodeIndices(scene.SceneRoot);
    for (FMeshLight& light : scene.LightLines) light.Index += 1u;
    for (FMeshLight& light : scene.LightMeshes) light.Index += 1u;
}

}  // namespace vrk
