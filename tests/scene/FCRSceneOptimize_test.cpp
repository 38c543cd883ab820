// Merging duplicate materials and re-pointing meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vrk/format/FCRScene.h"
#include "vrk/scene/FCRSceneOptimize.h"
#include "tests/scene/MaterialSamples.h"

namespace vrk {
namespace {

using scene_test::SampleMaterial;

// A scene with the given materials and one mesh per given (1-based) material index.
FCRScene SceneWith(const std::vector<FMaterial>& materials, const std::vector<std::int32_t>& meshIndices) {
    // Indices are stored unchecked, so tests can pass values that name no material. The single
    // vector in each mesh lets later checks see that geometry survives the optimizer.
    FCRScene scene;
    scene.Materials = materials;
    for (std::int32_t index : meshIndices) {
        FMesh mesh;
        mesh.MaterialIndex = index;
        mesh.Vectors1.push_back(FVector(1.0f, 2.0f, 3.0f));
        scene.Meshes.push_back(mesh);
    }
    return scene;
}

std::vector<std::int32_t> MeshIndices(const FCRScene& scene) {
    std::vector<std::int32_t> indices;
    for (const FMesh& mesh : scene.GetMeshList()) indices.push_back(mesh.MaterialIndex);
    return indices;
}

// Material values that identify a sample material (its Value1).
std::vector<float> MaterialVariants(const FCRScene& scene) {
    std::vector<float> variants;
    for (const FMaterial& material : scene.GetMaterialList()) variants.push_back(material.Value1);
    return variants;
}

// The optimizer is a temporary, yet its work stays visible because it changes the caller's scene.
// The tests expect false even after a merge, so the result does not tell whether anything changed.
bool Optimize(FCRScene& scene) { return FCRSceneOptimize(scene).optimizeScene(); }

TEST(FCRSceneOptimize, MergesALaterDuplicateIntoTheFirstAndRepointsMeshes) {
    const FMaterial a = SampleMaterial(1), b = SampleMaterial(2);
    // The third material equals the first, so old index 3 becomes 1, while 2 and 1 keep their
    // values.
    FCRScene scene = SceneWith({a, b, a}, {3, 2, 1});
    EXPECT_FALSE(Optimize(scene));
    EXPECT_EQ(MaterialVariants(scene), (std::vector<float>{1, 2}));
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 2, 1}));
}

TEST(FCRSceneOptimize, KeepsTheOrderOfFirstAppearance) {
    const FMaterial a = SampleMaterial(1), b = SampleMaterial(2), c = SampleMaterial(3);
    // The old indices 1 to 7 map to 1, 2, 1, 3, 2, 3, 1: a material gets its new number when its
    // value first appears, so c moves from place 4 to place 3.
    FCRScene scene = SceneWith({a, b, a, c, b, c, a}, {1, 2, 3, 4, 5, 6, 7});
    Optimize(scene);
    EXPECT_EQ(MaterialVariants(scene), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 2, 1, 3, 2, 3, 1}));
}

TEST(FCRSceneOptimize, AllEqualMaterialsBecomeOne) {
    FCRScene scene = SceneWith({SampleMaterial(), SampleMaterial(), SampleMaterial()}, {1, 2, 3});
    Optimize(scene);
    EXPECT_EQ(scene.GetMaterialList().size(), 1u);
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 1, 1}));
}

TEST(FCRSceneOptimize, IndicesThatNameNoOldMaterialStayAsTheyAre) {
    // With three old materials the valid indices are 1 to 3. The list holds the neighbours on both
    // sides and the extremes; for the minimum, computing index - 1 before a range check would
    // overflow.
    const std::int32_t outside[] = {
        0, -1, -2, 4, 5, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()};
    const FMaterial a = SampleMaterial(1);
    for (std::int32_t index : outside) {
        // Three old materials that merge into one: index 3 would have been valid, 4 no longer is.
        FCRScene scene = SceneWith({a, a, a}, {index, 3});
        Optimize(scene);
        // The second mesh moving from 3 to 1 proves that merging did run, so the untouched first
        // index is a decision and not a skipped pass.
        EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{index, 1})) << index;
    }
}

TEST(FCRSceneOptimize, SceneWithoutMaterialsIsLeftUnchanged) {
    // With no materials even index 1 names nothing, so all four indices must come back unchanged.
    FCRScene scene = SceneWith({}, {0, 1, 2, -1});
    EXPECT_FALSE(Optimize(scene));
    EXPECT_TRUE(scene.GetMaterialList().empty());
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{0, 1, 2, -1}));
    EXPECT_EQ(scene.GetMesh(0).Vectors1.size(), 1u);
}

TEST(FCRSceneOptimize, MaterialsDifferingOnlyInExtraStringsMergeAndTheFirstStringsSurvive) {
    FMaterial first = SampleMaterial(), second = SampleMaterial();
    // The flag is set on both, leaving the strings as the only difference. The mesh points at the
    // second material and so ends up with the strings of the first; the later ones are dropped.
    first.HasExtra = second.HasExtra = true;
    first.Extra1 = u"first one";
    first.Extra2 = u"first two";
    second.Extra1 = u"second one";
    second.Extra2 = u"second two";
    FCRScene scene = SceneWith({first, second}, {2});
    Optimize(scene);
    ASSERT_EQ(scene.GetMaterialList().size(), 1u);
    EXPECT_EQ(scene.GetMaterial(0).Extra1, u"first one");
    EXPECT_EQ(scene.GetMaterial(0).Extra2, u"first two");
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1}));
}

TEST(FCRSceneOptimize, PositiveAndNegativeZeroMerge) {
    FMaterial positive = SampleMaterial(), negative = SampleMaterial();
    // Both fields are 0.0f in the sample, so only the sign of zero differs. Merging these needs
    // comparison by value; comparing or hashing raw bytes would keep them apart.
    negative.Rotation = -0.0f;
    negative.Color.R = -0.0f;
    FCRScene scene = SceneWith({positive, negative}, {2});
    Optimize(scene);
    EXPECT_EQ(scene.GetMaterialList().size(), 1u);
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1}));
}

TEST(FCRSceneOptimize, MaterialWithNaNIsNeverMergedNotEvenWithItsCopy) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& [name, setField] : scene_test::ComparedFloatFields()) {
        FMaterial withNaN = SampleMaterial();
        setField(withNaN, nan);
        // NaN compares unequal to itself, so the three copies find no match, and the plain sample
        // in third place has no twin. All four must stay in place, which a shortcut through
        // identical bytes or addresses would break.
        FCRScene scene = SceneWith({withNaN, withNaN, SampleMaterial(), withNaN}, {1, 2, 3, 4});
        Optimize(scene);
        EXPECT_EQ(scene.GetMaterialList().size(), 4u) << name;
        EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 2, 3, 4})) << name;
    }
}

TEST(FCRSceneOptimize, ReturnsFalseAndASecondRunChangesNothing) {
    const FMaterial a = SampleMaterial(1), b = SampleMaterial(2);
    // Old indices 1 to 4 map to 1, 2, 2, 1, so the meshes {4, 3, 0} become {1, 2, 0}. The second
    // run sees distinct materials and maps each index to itself.
    FCRScene scene = SceneWith({a, b, b, a}, {4, 3, 0});
    EXPECT_FALSE(Optimize(scene));
    EXPECT_EQ(MaterialVariants(scene), (std::vector<float>{1, 2}));
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 2, 0}));
    EXPECT_FALSE(Optimize(scene));
    EXPECT_EQ(MaterialVariants(scene), (std::vector<float>{1, 2}));
    EXPECT_EQ(MeshIndices(scene), (std::vector<std::int32_t>{1, 2, 0}));
}

TEST(FCRSceneOptimize, LeavesEverythingButMaterialsAndMeshIndicesAlone) {
    FCRScene scene = SceneWith({SampleMaterial(), SampleMaterial()}, {2});
    FSceneNode child;
    // The node's indices stay {1, 2} even though one material remains, because only the
    // MaterialIndex of a mesh is renumbered.
    child.Indices = {1, 2};
    scene.SceneRoot.Children.push_back(child);
    scene.Models.resize(2);
    scene.LightPoints.resize(1);
    Optimize(scene);
    ASSERT_EQ(scene.GetSceneRoot().Children.size(), 1u);
    EXPECT_EQ(scene.GetSceneRoot().Children[0].Indices, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(scene.GetModelList().size(), 2u);
    EXPECT_EQ(scene.GetLightPointList().size(), 1u);
    EXPECT_EQ(scene.GetMesh(0).Vectors1.size(), 1u);
}

TEST(FCRSceneOptimize, ACopiedOptimizerWorksOnTheSameScene) {
    FCRScene scene = SceneWith({SampleMaterial(), SampleMaterial()}, {2});
    const FCRSceneOptimize original(scene);
    // The copy has to refer to the same scene as the original. If it held a scene of its own, the
    // duplicate would still be in the list checked below.
    FCRSceneOptimize copy(original);
    copy.optimizeScene();
    EXPECT_EQ(scene.GetMaterialList().size(), 1u);
}

}  // namespace
}  // namespace vrk
