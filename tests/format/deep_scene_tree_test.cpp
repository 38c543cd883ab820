// Node trees far deeper than any call stack: every operation on a tree walks it without a call per
// level, so these run (under AddressSanitizer too) without overflowing the stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "SceneRecordEquality.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/RecordFields.h"
#include "vrk/format/SceneIndices.h"
#include "vrk/scene/FCRSceneOptimize.h"

namespace vrk {
namespace {

// A chain of `depth` nodes below the root; the node at level k holds the index k.
FCRScene chainScene(int depth) {
    FCRScene scene;
    FSceneNode* node = &scene.SceneRoot;
    for (int level = 1; level <= depth; ++level) {
        node->Indices.push_back(level);
        node = &node->Children.emplace_back();
    }
    return scene;
}

int depthOf(const FSceneNode& root) {
    int depth = 1;
    for (const FSceneNode* node = &root; !node->Children.empty(); node = &node->Children[0]) ++depth;
    return depth;
}

const FSceneNode& deepest(const FSceneNode& root) {
    const FSceneNode* node = &root;
    while (!node->Children.empty()) node = &node->Children[0];
    return *node;
}

FCRScene readBack(std::istream& in) {
    FCRSceneDeserializer reader;
    EXPECT_TRUE(reader.deserialize(in));
    EXPECT_FALSE(in.fail());
    return std::move(reader.Scene);
}

TEST(DeepSceneTree, MillionLevelsBuiltInCodeWriteReadCompareCopyAndDestroy) {
    constexpr int kDepth = 1000000;
    FCRScene scene = chainScene(kDepth);

    std::stringstream file;
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink(nullptr);
    ASSERT_TRUE(serializer.serialize(file));

    FCRScene read = readBack(file);
    EXPECT_EQ(depthOf(read.SceneRoot), kDepth + 1);
    EXPECT_EQ(deepest(read.SceneRoot).Indices.size(), 0u);
    raiseIndicesForWriting(read);
    EXPECT_TRUE(fieldsEqual(scene.SceneRoot, read.SceneRoot));

    FCRScene copy = scene;
    EXPECT_TRUE(copy.SceneRoot == scene.SceneRoot);
    const_cast<FSceneNode&>(deepest(copy.SceneRoot)).Indices.push_back(7);
    EXPECT_FALSE(copy.SceneRoot == scene.SceneRoot) << "the difference at the bottom is seen";

    FCRSceneOptimize(copy).optimizeScene();
    copy = scene;  // assignment replaces one deep tree with another
    EXPECT_TRUE(copy.SceneRoot == scene.SceneRoot);
    FSceneNode moved = std::move(copy.SceneRoot.Children[0]);
    EXPECT_EQ(depthOf(moved), kDepth);
    EXPECT_TRUE(copy.SceneRoot.Children[0].Children.empty());
    // Assigning a node's own descendant to it keeps the descendant's subtree.
    moved = std::move(moved.Children[0].Children[0]);
    EXPECT_EQ(depthOf(moved), kDepth - 2);
}

TEST(DeepSceneTree, FiveThousandLevelsThroughAFile) {
    constexpr int kDepth = 5000;
    const FCRScene scene = chainScene(kDepth);
    const std::string path = ::testing::TempDir() + "deep_scene_tree_test.crm";
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink(nullptr);
    ASSERT_TRUE(serializer.serialize(path));
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(path));
    std::remove(path.c_str());
    EXPECT_EQ(depthOf(reader.Scene.SceneRoot), kDepth + 1);
    raiseIndicesForWriting(reader.Scene);
    EXPECT_TRUE(reader.Scene.SceneRoot == scene.SceneRoot);
}

}  // namespace
}  // namespace vrk
