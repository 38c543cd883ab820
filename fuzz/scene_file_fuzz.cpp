// Reads arbitrary bytes as a scene file. When the header is complete, the scene read is written again
// (indices raised back to the writing form) and read once more: writing that second reading must give
// the same bytes as writing the first, so nothing read from a damaged file is lost by a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"

namespace {

void raiseNodeIndices(vrk::FSceneNode& node) {
    for (std::int32_t& index : node.Indices)
        index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
    for (vrk::FSceneNode& child : node.Children) raiseNodeIndices(child);
}

void raiseIndices(vrk::FCRScene& scene) {
    for (vrk::FMesh& mesh : scene.Meshes) {
        mesh.MaterialIndex = static_cast<std::int32_t>(static_cast<std::uint32_t>(mesh.MaterialIndex) + 1u);
    }
    raiseNodeIndices(scene.SceneRoot);
    for (vrk::FMeshLight& light : scene.LightLines) light.Index += 1u;
    for (vrk::FMeshLight& light : scene.LightMeshes) light.Index += 1u;
}

std::string written(const vrk::FCRScene& scene) {
    std::ostringstream out;
    if (!vrk::FCRSceneSerializer(scene).serialize(out)) std::abort();
    return out.str();
}

bool readScene(const std::string& bytes, vrk::FCRScene& scene) {
    std::istringstream in(bytes);
    vrk::FCRSceneDeserializer reader;
    const bool read = reader.deserialize(in);
    scene = std::move(reader.Scene);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::cout.setstate(std::ios_base::badbit);  // the writer's material lines are not wanted here
    vrk::FCRScene first;
    if (!readScene(std::string(reinterpret_cast<const char*>(data), size), first)) return 0;
    raiseIndices(first);
    const std::string once = written(first);
    vrk::FCRScene second;
    if (!readScene(once, second)) std::abort();
    raiseIndices(second);
    if (written(second) != once) std::abort();
    return 0;
}
