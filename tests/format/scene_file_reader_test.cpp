/*
 * Checks how FCRSceneDeserializer turns scene files, whole or damaged, into a scene. Layout tests
 * assemble files by hand: header writes the section offsets, and the section bytes must sit
 * exactly where those offsets point. Other tests take files from FCRSceneSerializer and read them
 * twice, cut them short or change bytes. Two results are checked separately throughout:
 * deserialize returns true once the header is accepted, while damage further on shows only in the
 * stream's fail state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "ByteBuilder.h"
#include "SceneGenerator.h"
#include "SceneRecordEquality.h"
#include "vrk/format/FCRSceneDeserializer.h"
#include "vrk/format/FCRSceneSerializer.h"

namespace vrk {
namespace {

using testing::ByteBuilder;

constexpr float kIdentityTransform[] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1};

// Writes the ten floats of a transform, with x replacing the first one. A distinct x, such as 5
// for the model and 7 for the root node, shows which record a transform was read from.
ByteBuilder& transform(ByteBuilder& bytes, float x = 0) {
    bytes.f32(x);
    for (int i = 1; i < 10; ++i) bytes.f32(kIdentityTransform[i]);
    return bytes;
}

// An offset left at 0 marks its section as absent, so a test sets only the ones it needs.
struct Offsets {
    std::uint32_t node = 0, model = 0, light = 0, geometry = 0, material = 0, property = 0;
};

// The magic, the version and one more number take 12 bytes, and five offsets, each followed by a
// zero u32, take 40, which makes 52. From version 3 the property offset adds 8, which makes 60.
// Offsets given to this function must allow for that size.
void header(ByteBuilder& bytes, std::uint32_t version, const Offsets& at) {
    bytes.raw("zcrm").u32(version).u32(0);
    bytes.u32(at.node).u32(0).u32(at.model).u32(0).u32(at.light).u32(0);
    bytes.u32(at.geometry).u32(0).u32(at.material).u32(0);
    if (version >= 3) bytes.u32(at.property).u32(0);
}

// A version-3 file with its sections in reverse order: properties, models, materials, lights,
// meshes, nodes. Each section holds one recognisable record.
std::string reversedSectionsFile() {
    Offsets at;
    ByteBuilder body;
    // Padding the body by the 60 bytes of a version-3 header makes body.size() the final file
    // offset of whatever is appended next. The header itself can be written only after all offsets
    // are known.
    body.padTo(60);
    at.property = static_cast<std::uint32_t>(body.size());
    body.u32(1).text(u"prop").u32(1).text(u"key").u32(42).u32(0);
    at.model = static_cast<std::uint32_t>(body.size());
    body.u32(1).text(u"model");
    transform(body, 5);
    at.material = static_cast<std::uint32_t>(body.size());
    body.u32(1).u8(0).text(u"mat").text(u"").text(u"").text(u"");
    for (int i = 0; i < 25; ++i) body.f32(1);
    at.light = static_cast<std::uint32_t>(body.size());
    body.u32(3).u16(6).u32(1);  // line light, index stored 1
    transform(body).floats({1, 2, 3, 4, 5, 6}).u8(1).u8(0);
    body.u16(9);  // unknown tag: two bytes, nothing follows
    body.u16(3).floats({1, 2, 3, 4, 5, 6, 7, 8, 9});
    at.geometry = static_cast<std::uint32_t>(body.size());
    // One mesh with one vector. The last number is the material index, stored as 2 and read back
    // as 1.
    body.u32(1).u32(1).floats({1, 2, 3}).u32(0).u32(0).u32(0).u32(0).u32(0).u32(2);
    at.node = static_cast<std::uint32_t>(body.size());
    // The root node has two indices, stored as 1 and 5 and read back as 0 and 4, and no children.
    transform(body, 7).u32(2).u32(1).u32(5).u32(0);
    ByteBuilder file;
    header(file, 3, at);
    // Drops the 60 bytes of padding and puts the real header in their place, so the recorded
    // offsets stay valid.
    return file.bytes() + body.bytes().substr(60);
}

TEST(SceneFileReader, SectionsInAnyOrder) {
    std::istringstream in(reversedSectionsFile());
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    const FCRScene& scene = reader.Scene;
    EXPECT_EQ(scene.GetSceneRoot().Transform.Translation.X, 7.0f);
    EXPECT_EQ(scene.GetSceneRoot().Indices, (std::vector<std::int32_t>{0, 4}));
    ASSERT_EQ(scene.GetMeshList().size(), 1u);
    EXPECT_EQ(scene.GetMesh(0).Vectors1.at(0).Z, 3.0f);
    EXPECT_EQ(scene.GetMesh(0).MaterialIndex, 1);
    ASSERT_EQ(scene.GetLightLineList().size(), 1u);
    EXPECT_EQ(scene.GetLightLineList()[0].Index, 0u) << "line light index lowered by 1";
    EXPECT_TRUE(scene.GetLightLineList()[0].Flag2);
    EXPECT_TRUE(scene.GetLightMeshList().empty());
    ASSERT_EQ(scene.GetLightDirectList().size(), 1u) << "the unknown tag consumed only its two bytes";
    EXPECT_EQ(scene.GetLightDirectList()[0].Value2, 9.0f);
    ASSERT_EQ(scene.GetMaterialList().size(), 1u);
    EXPECT_EQ(scene.GetMaterial(0).Name, u"mat");
    ASSERT_EQ(scene.GetModelList().size(), 1u);
    EXPECT_EQ(scene.GetModel(0).Name, u"model");
    EXPECT_EQ(scene.GetModel(0).Transform.Translation.X, 5.0f);
    ASSERT_EQ(scene.GetPropertyList().size(), 1u);
    EXPECT_EQ(scene.GetPropertyList()[0].Entries.at(u"key"), 42u);
    EXPECT_FALSE(in.fail());
}

TEST(SceneFileReader, Version2HasA52ByteHeaderAndNoPropertySection) {
    Offsets at;
    // The root node record starts directly after the 52-byte header.
    at.node = 52;
    at.property = 52;  // would be misread if the version-2 header carried it
    ByteBuilder file;
    header(file, 2, at);
    ASSERT_EQ(file.size(), 52u);
    transform(file).u32(0).u32(0);
    std::istringstream in(file.bytes());
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    EXPECT_EQ(reader.Scene.GetHeader().PropertyOffset, 0u);
    EXPECT_TRUE(reader.Scene.GetPropertyList().empty());
}

// Reading twice into one reader shows which lists start afresh. Meshes, materials, point lights
// and spot lights keep the size of one file; line, mesh and rect lights, models, properties and
// the root's indices and children double.
TEST(SceneFileReader, SecondReadReplacesSomeListsAndAccumulatesOthers) {
    FCRScene written = testing::SceneGenerator(3).scene(6);
    written.Meshes.resize(2);
    written.Materials.resize(1);
    written.LightPoints.resize(1);
    written.LightLines.resize(1);
    written.LightMeshes.resize(1);
    written.LightRects.resize(1);
    written.Models.resize(1);
    written.Properties.resize(1);
    // Stored indices are one higher than those in memory after reading, so {1, 2} comes back as
    // {0, 1} on each pass and the root ends with {0, 1, 0, 1}.
    written.SceneRoot.Indices = {1, 2};
    written.SceneRoot.Children.resize(1);
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(FCRSceneSerializer(written).serialize(out));
    ::testing::internal::GetCapturedStdout();

    FCRSceneDeserializer reader;
    for (int read = 0; read < 2; ++read) {
        std::istringstream in(out.str());
        ASSERT_TRUE(reader.deserialize(in));
    }
    const FCRScene& scene = reader.Scene;
    EXPECT_EQ(scene.GetMeshList().size(), 2u);
    EXPECT_EQ(scene.GetMaterialList().size(), 1u);
    EXPECT_EQ(scene.GetLightPointList().size(), 1u);
    EXPECT_EQ(scene.GetLightSpotList().size(), written.LightSpots.size());
    EXPECT_EQ(scene.GetLightLineList().size(), 2u);
    EXPECT_EQ(scene.GetLightMeshList().size(), 2u);
    EXPECT_EQ(scene.GetLightRectList().size(), 2u);
    EXPECT_EQ(scene.GetModelList().size(), 2u);
    EXPECT_EQ(scene.GetPropertyList().size(), 2u);
    EXPECT_EQ(scene.GetSceneRoot().Indices, (std::vector<std::int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(scene.GetSceneRoot().Children.size(), 2u);
}

// The using declarations make the section readers callable from a test, which can then see the
// result of each one instead of the single result of deserialize.
class ExposedSceneDeserializer : public FCRSceneDeserializer {
  public:
    using FCRSceneDeserializer::deSerializeGeometrySection;
    using FCRSceneDeserializer::deSerializeLightSection;
    using FCRSceneDeserializer::deSerializeMaterialSection;
    using FCRSceneDeserializer::deSerializeModelSection;
    using FCRSceneDeserializer::deSerializeSceneNodeSection;
    using FCRSceneDeserializer::deSerializPropertiesSection;
};

TEST(SceneFileReader, OffsetZeroIsAnAbsentSection) {
    ByteBuilder file;
    header(file, 3, Offsets());
    file.u32(5).u32(5).u32(5);  // counts that must not be read
    std::istringstream in(file.bytes());
    ExposedSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    EXPECT_TRUE(reader.Scene.GetMeshList().empty());
    EXPECT_TRUE(reader.Scene.GetModelList().empty());
    FCRSceneReader sectionReader(in, NativeByteOrder);
    // This reader is built by hand, so it has to be told the version before it is passed to a
    // section method.
    sectionReader.SetVersion(3);
    EXPECT_FALSE(reader.deSerializeSceneNodeSection(sectionReader));
    EXPECT_FALSE(reader.deSerializeGeometrySection(sectionReader));
    EXPECT_FALSE(reader.deSerializeLightSection(sectionReader));
    EXPECT_FALSE(reader.deSerializeMaterialSection(sectionReader));
    EXPECT_FALSE(reader.deSerializeModelSection(sectionReader));
    EXPECT_FALSE(reader.deSerializPropertiesSection(sectionReader));
    // Only the offset changes, so the earlier false came from the zero. At 60 the section finds a
    // count of 5 with 8 bytes behind it, and the call still returns true.
    reader.Scene.Header.GeometryOffset = 60;
    EXPECT_TRUE(reader.deSerializeGeometrySection(sectionReader));
}

TEST(SceneFileReader, ShortHeaderOrWrongMagicIsNotAScene) {
    ByteBuilder file;
    header(file, 3, Offsets());
    const std::string full = file.bytes();
    // Runs through the lengths 0 to 59, so even a header lacking just its last byte must be
    // refused.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        std::istringstream in(full.substr(0, cut));
        FCRSceneDeserializer reader;
        EXPECT_FALSE(reader.deserialize(in)) << cut << " bytes";
    }
    // Everything after the four magic bytes is a valid header, so the magic alone causes the
    // refusal.
    std::istringstream taskFile("zcrt" + full.substr(4));
    FCRSceneDeserializer reader;
    EXPECT_FALSE(reader.deserialize(taskFile));
}

TEST(SceneFileReader, StreamAtItsEndIsReadFromTheStart) {
    std::istringstream in(reversedSectionsFile());
    in.seekg(0, std::ios::end);
    // The reader has to clear these flags as well as rewind, because a seek does not move a stream
    // whose failbit is set.
    in.get();  // sets eof and fail
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    EXPECT_EQ(reader.Scene.GetMeshList().size(), 1u);
}

TEST(SceneFileReader, MissingPathGivesFalseAndLeavesTheScene) {
    FCRSceneDeserializer reader;
    // The two materials are a marker: a failed open must return before the scene is reset.
    reader.Scene.Materials.resize(2);
    EXPECT_FALSE(reader.deserialize(std::string("/nonexistent/dir/scene.vrk")));
    EXPECT_EQ(reader.Scene.GetMaterialList().size(), 2u);
}

// Serializes a generated scene to a string. Standard output is captured meanwhile, so whatever is
// printed there stays out of the test log.
std::string generatedFile(std::uint32_t seed, std::uint32_t version) {
    std::ostringstream out;
    ::testing::internal::CaptureStdout();
    FCRSceneSerializer(testing::SceneGenerator(seed).scene(version)).serialize(out);
    ::testing::internal::GetCapturedStdout();
    return out.str();
}

TEST(SceneFileReader, EveryTruncationReadsWhatIsThereWithoutCrashing) {
    for (std::uint32_t version : {1u, 3u, 6u}) {
        const std::string full = generatedFile(11, version);
        // The cut at which the result changes is the header size: 60 bytes from version 3 on, 52
        // before.
        const std::size_t headerBytes = version >= 3 ? 60 : 52;
        for (std::size_t cut = 0; cut < full.size(); ++cut) {
            std::istringstream in(full.substr(0, cut));
            FCRSceneDeserializer reader;
            EXPECT_EQ(reader.deserialize(in), cut >= headerBytes) << cut;
            if (cut >= headerBytes) {
                EXPECT_TRUE(in.fail()) << "a damaged file leaves the stream failed";
            }
        }
    }
}

TEST(SceneFileReader, MutatedBytesNeverCrashOrExhaustMemory) {
    // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(1234);
    for (std::uint32_t version = 1; version <= 6; ++version) {
        const std::string original = generatedFile(version * 3, version);
        for (int round = 0; round < 300; ++round) {
            std::string damaged = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) {
                const std::size_t at = 4 + random() % (damaged.size() - 4);  // keep the magic
                // About half of the changes write 0xFF, which tends to turn counts and offsets
                // into very large values.
                damaged[at] = static_cast<char>(random() % 2 ? random() : 0xFF);
            }
            std::istringstream in(damaged);
            FCRSceneDeserializer reader;
            EXPECT_TRUE(reader.deserialize(in));
        }
    }
}

TEST(SceneFileReader, HugeCountsInATinyFileEndQuickly) {
    Offsets at;
    // The sections lie 4 bytes apart, so each consists of its count alone, and the next section's
    // count is what it meets as record data.
    at.geometry = 60;
    at.material = 64;
    at.light = 68;
    at.model = 72;
    at.property = 76;
    ByteBuilder file;
    header(file, 3, at);
    file.u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu);
    std::istringstream in(file.bytes());
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    EXPECT_LE(reader.Scene.GetMeshList().size(), 1u);
    // Capacity is checked as well as size, since reserving room for the stated 0xFFFFFFFF records
    // would exhaust memory before the first one was read.
    EXPECT_LE(reader.Scene.GetMaterialList().capacity(), 1u);
    EXPECT_TRUE(in.fail());
}

TEST(SceneFileReader, DamagedSectionDoesNotHideTheOthers) {
    Offsets at;
    // Seeking or reading here fails the stream, and the reader must recover from that before it
    // can read the model section at 60.
    at.geometry = 0x7FFFFFF0u;  // beyond the end
    at.model = 60;
    ByteBuilder file;
    header(file, 3, at);
    file.u32(1).text(u"kept");
    transform(file);
    std::istringstream in(file.bytes());
    FCRSceneDeserializer reader;
    ASSERT_TRUE(reader.deserialize(in));
    ASSERT_EQ(reader.Scene.GetModelList().size(), 1u);
    EXPECT_EQ(reader.Scene.GetModel(0).Name, u"kept");
    // Reading the model successfully must not hide the earlier damage, so the stream still ends up
    // failed.
    EXPECT_TRUE(in.fail());
}

}  // namespace
}  // namespace vrk

namespace vrk {
namespace {

// The fuzz seeds are scene files the writer made, one per version: they must read cleanly.
TEST(SceneFileReader, FuzzSeedsReadWithoutDamage) {
    // The path ends in the start of a file name, not in a folder: version 1 becomes
    // ".../version1.vrk".
    const std::string folder = std::string(VANTOREL_SOURCE_DIR) + "/fuzz/corpus/scene_file_fuzz/version";
    for (int version = 1; version <= 6; ++version) {
        const std::string path = folder + std::to_string(version) + ".vrk";
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file.is_open()) << path;
        FCRSceneDeserializer reader;
        EXPECT_TRUE(reader.deserialize(file)) << path;
        // The return value alone would also be true for a file with damaged sections; the clear
        // fail flag shows that the sections were read in full.
        EXPECT_FALSE(file.fail()) << path;
        EXPECT_EQ(reader.Scene.GetHeader().Version, static_cast<std::uint32_t>(version));
    }
}

}  // namespace
}  // namespace vrk
