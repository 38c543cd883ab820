#ifndef VRK_FORMAT_FSCENENODE_H
#define VRK_FORMAT_FSCENENODE_H

#include <cstdint>
#include <vector>

#include "vrk/format/FTransform.h"

namespace vrk {

/// A node of the scene tree. Children are held by value, so a whole tree is one value.
///
/// `Indices` follow the scene's index convention: 1-based with 0 for none in a file and in a scene
/// built for writing, 0-based with -1 for none after reading.
///
/// A tree may be nested as deep as memory allows: copying, moving, comparing (`fieldsEqual`), reading,
/// writing and destroying a tree work level by level on the heap, never one call per level on the
/// call stack. Moving leaves the source with no indices and no children.
struct FSceneNode {
    FTransform Transform;
    std::vector<std::int32_t> Indices;
    std::vector<FSceneNode> Children;

    FSceneNode() = default;
    FSceneNode(const FSceneNode& other);
    FSceneNode(FSceneNode&& other) noexcept = default;
    FSceneNode& operator=(const FSceneNode& other);
    FSceneNode& operator=(FSceneNode&& other) noexcept;
    ~FSceneNode();
};

}  // namespace vrk

#endif  // VRK_FORMAT_FSCENENODE_H
