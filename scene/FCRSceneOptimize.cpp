#include "vrk/scene/FCRSceneOptimize.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vrk/scene/MaterialEquality.h"

namespace vrk {
namespace {

// The outcome of the duplicate search, computed before the scene is touched so that running out of
// memory during the search leaves the scene as it was.
struct MaterialMergePlan {
    // For every old material, the index (from 0) of the material it maps to in the kept list.
    std::vector<std::int32_t> newIndexOfOld;
    // The old positions of the kept materials, in order of first appearance.
    std::vector<std::size_t> keptOldPositions;
};

MaterialMergePlan planMaterialMerge(const std::vector<FMaterial>& materials) {
    MaterialMergePlan plan;
    plan.newIndexOfOld.assign(materials.size(), 0);
    // Kept materials (by their index in the kept list) under their hash code. A material is compared
    // in full only with kept materials of the same hash code.
    std::unordered_multimap<std::uint64_t, std::int32_t> keptByHash;
    for (std::size_t old = 0; old < materials.size(); ++old) {
        const FMaterial& material = materials[old];
        const std::uint64_t hash = material.hash_code();
        const auto candidates = keptByHash.equal_range(hash);
        auto match = candidates.first;
        while (match != candidates.second &&
               !materialsEqual(materials[plan.keptOldPositions[match->second]], material)) {
            ++match;
        }
        if (match != candidates.second) {
            plan.newIndexOfOld[old] = match->second;
            continue;
        }
        const auto keptIndex = static_cast<std::int32_t>(plan.keptOldPositions.size());
        keptByHash.emplace(hash, keptIndex);
        plan.keptOldPositions.push_back(old);
        plan.newIndexOfOld[old] = keptIndex;
    }
    return plan;
}

// Mesh indices are 1-based with 0 for none; indices outside 1..n refer to no old material and stay.
void remapMeshMaterials(std::vector<FMesh>& meshes, const std::vector<std::int32_t>& newIndexOfOld) {
    const std::size_t oldCount = newIndexOfOld.size();
    for (FMesh& mesh : meshes) {
        const std::int32_t old = mesh.MaterialIndex;
        if (old >= 1 && static_cast<std::size_t>(old) <= oldCount) {
            mesh.MaterialIndex = newIndexOfOld[static_cast<std::size_t>(old) - 1] + 1;
        }
    }
}

}  // namespace

FCRSceneOptimize::FCRSceneOptimize(FCRScene& scene) : m_scene(scene) {}

bool FCRSceneOptimize::optimizeScene() {
    optimizeMaterials();
    optimizedNodes();
    return false;
}

bool FCRSceneOptimize::optimizeMaterials() {
    std::vector<FMaterial>& materials = m_scene.Materials;
    const MaterialMergePlan plan = planMaterialMerge(materials);
    std::vector<FMaterial> kept;
    kept.reserve(plan.keptOldPositions.size());
    // From here on nothing can fail. The old list is discarded, so its kept entries are moved
    // rather than copied.
    for (std::size_t old : plan.keptOldPositions) kept.push_back(std::move(materials[old]));
    materials = std::move(kept);
    remapMeshMaterials(m_scene.Meshes, plan.newIndexOfOld);
    return true;
}

bool FCRSceneOptimize::optimizedMeshs() { return false; }

bool FCRSceneOptimize::optimizedNodes() { return false; }

}  // namespace vrk
