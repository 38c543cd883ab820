#ifndef VANTOREL_BENCH_SCENESIZE_H
#define VANTOREL_BENCH_SCENESIZE_H

#include <cstddef>
#include <cstdint>

#include "vrk/format/FCRScene.h"

// The bytes a scene's records occupy in memory (list contents, not spare capacity): the reference
// for the memory figures.
inline std::size_t ownSize(const vrk::FCRScene& scene) {
    std::size_t bytes = sizeof(vrk::FCRScene) + scene.Meshes.size() * sizeof(vrk::FMesh) +
                        scene.Materials.size() * sizeof(vrk::FMaterial) +
                        scene.SceneRoot.Indices.size() * sizeof(std::int32_t);
    for (const vrk::FMesh& mesh : scene.Meshes) {
        bytes += (mesh.Vectors1.size() + mesh.Vectors2.size() + mesh.Vectors3.size()) * sizeof(vrk::FVector) +
                 (mesh.Values1.size() + mesh.Values2.size()) * sizeof(std::uint32_t) +
                 mesh.Vectors2D.size() * sizeof(vrk::FVector2D);
    }
    return bytes;
}

#endif  // VANTOREL_BENCH_SCENESIZE_H
