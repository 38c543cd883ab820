#include "vrk/format/SceneIndices.h"

#include <cstdint>
#include <vector>

namespace vrk {
namespace {

// Unsigned arithmetic: a damaged file may hold any value, and the raise must wrap rather than overflow.
std::int32_t raised(std::int32_t index) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

// Node by node from a list of its own, so that a tree of any depth is raised.
void raiseNodeIndices(FSceneNode& root) {
    std::vector<FSceneNode*> pending{&root};
    while (!pending.empty()) {
        FSceneNode* node = pending.back();
        pending.pop_back();
        for (std::int32_t& index : node->Indices) index = raised(index);
        for (FSceneNode& child : node->Children) pending.push_back(&child);
    }
}

}  // namespace

void raiseIndicesForWriting(FCRScene& scene) {
    for (FMesh& mesh : scene.Meshes) mesh.MaterialIndex = raised(mesh.MaterialIndex);
    raiseNodeIndices(scene.SceneRoot);
    for (FMeshLight& light : scene.LightLines) light.Index += 1u;
    for (FMeshLight& light : scene.LightMeshes) light.Index += 1u;
}

}  // namespace vrk
