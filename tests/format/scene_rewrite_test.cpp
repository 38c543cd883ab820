// A program that rewrites scene files with the library alone: read, raise the indices, change,
// write with its own material-line sink, read again.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "SceneGenerator.h"
#include "SceneRecordEquality.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"
#include "vrk/format/SceneIndices.h"

namespace vrk {
namespace {

// Scenes are generated or built by hand, serialized to a string, parsed back and compared field by
// field. A scene just read does not hold its indices in the form the serializer takes, so the
// round trips call raiseIndicesForWriting once after a read and before comparing or writing again.
// Material lines go to the vector a caller passes and are dropped when it passes none. The last
// test leaves the streams out and checks the raising alone on boundary values.
std::string written(const FCRScene& scene, std::vector<std::u16string>* lines = nullptr) {
    std::ostringstream out;
    FCRSceneSerializer serializer(scene);
    serializer.setMaterialLineSink([lines](const std::u16string& line) {
        if (lines != nullptr) lines->push_back(line);
    });
    EXPECT_TRUE(serializer.serialize(out));
    return out.str();
}

// The stream is checked apart from the return value, so a read that ran past the bytes shows even
// when deserialize returned true.
FCRScene read(const std::string& bytes) {
    std::istringstream in(bytes);
    FCRSceneDeserializer reader;
    EXPECT_TRUE(reader.deserialize(in));
    EXPECT_FALSE(in.fail());
    return reader.Scene;
}

// Everything but the header's section offsets and sizes, which follow the bytes written.
void expectSameContent(FCRScene expected, const FCRScene& actual) {
    EXPECT_EQ(expected.Header.Version, actual.Header.Version);
    EXPECT_EQ(expected.Header.Reserved, actual.Header.Reserved);
    // Version and Reserved have to be compared before this assignment, which makes the two headers
    // equal. It changes only the by-value copy, so the caller's scene keeps its own header.
    expected.Header = actual.Header;
    EXPECT_TRUE(fieldsEqual(expected, actual));
}

TEST(SceneRewrite, ReadRaiseAndWriteGivesBackTheSameFileAtEveryVersion) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const FCRScene original = testing::SceneGenerator(500 + version).scene(version);
        const std::string bytes = written(original);
        FCRScene scene = read(bytes);
        raiseIndicesForWriting(scene);
        expectSameContent(original, scene);
        // Comparing bytes also covers the section offsets and sizes that expectSameContent leaves
        // out.
        EXPECT_EQ(written(scene), bytes);
    }
}

TEST(SceneRewrite, AChangedMaterialReadsBackChangedAndNothingElseMoves) {
    for (std::uint32_t version = 1; version <= 6; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        FCRScene original = testing::SceneGenerator(900 + version).scene(version);
        // Guarantees that Materials.back() exists below, even if the generated scene has no
        // materials.
        original.Materials.push_back(FMaterial());
        FCRScene scene = read(written(original));
        raiseIndicesForWriting(scene);

        // This reference is used again after the write, so nothing may be added to scene.Materials
        // in between.
        FMaterial& changed = scene.Materials.back();
        changed.Category = u"Brushed steel";
        changed.Specular = 0.25f;
        std::vector<std::u16string> lines;
        FCRScene again = read(written(scene, &lines));
        raiseIndicesForWriting(again);

        expectSameContent(scene, again);
        EXPECT_EQ(again.Materials.back().Category, u"Brushed steel");
        ASSERT_EQ(lines.size(), scene.Materials.size()) << "one line per material, to the sink given";
        EXPECT_EQ(lines.back(), materialConsoleLine(changed));
        EXPECT_NE(lines.back().find(u" Category:Brushed steel DiffuseMap:"), std::u16string::npos);
    }
}

TEST(SceneRewrite, RaisingWrapsLikeTheReadersLoweringForEveryStoredValue) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    FCRScene scene;
    // Each index goes up by one with wraparound: -1 becomes 0, 4 becomes 5, kMax becomes kMin and
    // kMin becomes kMin + 1.
    for (const std::int32_t index : {-1, 0, 4, kMax, kMin}) {
        FMesh mesh;
        mesh.MaterialIndex = index;
        scene.Meshes.push_back(mesh);
    }
    scene.SceneRoot.Indices = {-1, kMax};
    scene.SceneRoot.Children.resize(1);
    scene.SceneRoot.Children[0].Children.resize(1);
    // The indices sit two levels down, under a child given none, so raising must descend through
    // the whole tree.
    scene.SceneRoot.Children[0].Children[0].Indices = {2};
    scene.LightLines.resize(1);
    // This index is unsigned, so its largest value wraps to 0.
    scene.LightLines[0].Index = std::numeric_limits<std::uint32_t>::max();
    scene.LightMeshes.resize(1);
    scene.LightMeshes[0].Index = 6;

    raiseIndicesForWriting(scene);

    std::vector<std::int32_t> materialIndices;
    for (const FMesh& mesh : scene.Meshes) materialIndices.push_back(mesh.MaterialIndex);
    EXPECT_EQ(materialIndices, (std::vector<std::int32_t>{0, 1, 5, kMin, kMin + 1}));
    EXPECT_EQ(scene.SceneRoot.Indices, (std::vector<std::int32_t>{0, kMin}));
    EXPECT_EQ(scene.SceneRoot.Children[0].Children[0].Indices, std::vector<std::int32_t>{3});
    EXPECT_EQ(scene.LightLines[0].Index, 0u);
    EXPECT_EQ(scene.LightMeshes[0].Index, 7u);
}

}  // namespace
}  // namespace vrk
