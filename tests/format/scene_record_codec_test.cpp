/*
 * Pins the byte layout of single scene records as FCRSceneWriter writes and FCRSceneReader reads
 * them at a given version. encodedAt() turns a record into bytes and consumedAt() reads one back
 * and tells how many bytes it took; both set the version before the record passes, as it decides
 * which optional fields are present. Since a reader and a writer with the same mistake would still
 * agree, several tests build the expected bytes by hand with ByteBuilder. The last tests feed in
 * deep, cut and damaged input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "ByteBuilder.h"
#include "SceneRecordEquality.h"
#include "vrk/format/FCRSceneReader.h"
#include "vrk/format/FCRSceneWriter.h"
#include "vrk/util/StringConvert.h"

namespace vrk {
namespace {

using testing::ByteBuilder;

// The capture keeps the line printed for a material out of the test output. It also means that
// this must not be called while another capture of standard output is open.
template <class Record>
std::string encodedAt(int version, const Record& record) {
    std::ostringstream out;
    FCRSceneWriter writer(out, NativeByteOrder);
    writer.SetVersion(version);
    ::testing::internal::CaptureStdout();
    writer << record;
    ::testing::internal::GetCapturedStdout();
    return out.str();
}

// Reads one record at `version` and reports how many bytes it consumed.
template <class Record>
std::size_t consumedAt(int version, const std::string& bytes, Record& record) {
    // The filler lets a reader that takes too many bytes go on and return a count that is too
    // high, which tells more than a failed stream. It also keeps a correct read away from the end
    // of the input.
    std::istringstream in(bytes + std::string(64, '\x7f'));
    FCRSceneReader reader(in, NativeByteOrder);
    reader.SetVersion(version);
    reader >> record;
    EXPECT_FALSE(reader.fail());
    // The stream starts at 0, so the read position is the number of bytes used. After a failure
    // tellg gives -1, which turns into a huge count and fails the caller's comparison.
    return static_cast<std::size_t>(in.tellg());
}

// The two functions hide the record type, so cases for different records fit into one array.
struct LayoutCase {
    const char* record;
    int version;
    std::size_t bytes;
    std::function<std::string(int)> encode;
    std::function<std::size_t(int, const std::string&)> consume;
};

// The record to encode is copied into the closure, so the case does not depend on the caller's
// object. Reading fills a fresh default record, not the encoded one.
template <class Record>
LayoutCase layoutCase(const char* name, int version, std::size_t bytes, Record record = Record()) {
    return {name, version, bytes, [record](int v) { return encodedAt(v, record); },
            [](int v, const std::string& data) {
                Record read;
                return consumedAt(v, data, read);
            }};
}

// The two extra strings stay empty, so they add just their fixed parts: 6 bytes each.
FMaterial materialWithExtras() {
    FMaterial material;
    material.HasExtra = true;
    return material;
}

// The header's layout follows its own Version field and not the version set on the writer. The
// cases below cross the two on purpose: version 2 at writer version 6 takes 52 bytes, version 3 at
// writer version 1 takes 60.
FHeader headerOfVersion(std::uint32_t version) {
    FHeader header;
    header.Version = version;
    return header;
}

// The encoded size of every record with optional fields, on both sides of each version threshold:
// the writer at a version writes exactly what the reader at that version reads.
TEST(SceneRecordCodec, LayoutSizesAtTheVersionThresholds) {
    // The sizes follow from 4 bytes per float or count, 1 per flag and 6 per empty string. A
    // material at version 5 is 1 flag, 4 strings and 25 floats: 1 + 24 + 100 = 125. Version 6 adds
    // the flag for the extras, 126, and two empty strings if it is set, 138. At version 5 a
    // material with extras still takes 125, so the extras are dropped without an error.
    const LayoutCase cases[] = {
        layoutCase<FMesh>("FMesh", 1, 28),
        layoutCase<FMesh>("FMesh", 2, 29),
        layoutCase<FLightPoint>("FLightPoint", 1, 42),
        layoutCase<FLightPoint>("FLightPoint", 2, 48),
        layoutCase<FAuxiliaryLightPoint>("FAuxiliaryLightPoint", 1, 43),
        layoutCase<FAuxiliaryLightPoint>("FAuxiliaryLightPoint", 2, 48),
        layoutCase<FLightSpot>("FLightSpot", 1, 62),
        layoutCase<FLightSpot>("FLightSpot", 2, 68),
        layoutCase<FAuxiliaryLightSpot>("FAuxiliaryLightSpot", 1, 63),
        layoutCase<FAuxiliaryLightSpot>("FAuxiliaryLightSpot", 2, 68),
        layoutCase<FLightDirect>("FLightDirect", 1, 36),
        layoutCase<FLightDirect>("FLightDirect", 6, 36),
        layoutCase<FMeshLight>("FMeshLight", 3, 70),
        layoutCase<FMeshLight>("FMeshLight", 4, 71),
        layoutCase<FRectangleLight>("FRectangleLight", 3, 74),
        layoutCase<FRectangleLight>("FRectangleLight", 4, 75),
        layoutCase<FMaterial>("FMaterial", 5, 125),
        layoutCase<FMaterial>("FMaterial", 6, 126),
        layoutCase<FMaterial>("FMaterial with extras", 6, 138, materialWithExtras()),
        layoutCase<FMaterial>("FMaterial with extras", 5, 125, materialWithExtras()),
        layoutCase<FHeader>("FHeader version 2", 6, 52, headerOfVersion(2)),
        layoutCase<FHeader>("FHeader version 3", 1, 60, headerOfVersion(3)),
        layoutCase<FModel>("FModel", 1, 46),
        layoutCase<FSceneNode>("FSceneNode", 1, 48),
        layoutCase<FProperty>("FProperty", 3, 14),
    };
    for (const LayoutCase& layout : cases) {
        SCOPED_TRACE(std::string(layout.record) + " at version " + std::to_string(layout.version));
        const std::string bytes = layout.encode(layout.version);
        EXPECT_EQ(bytes.size(), layout.bytes);
        // Both directions are held to the same number, so a field added to the writer alone, or to
        // the reader alone, fails here.
        EXPECT_EQ(layout.consume(layout.version, bytes), layout.bytes);
    }
}

TEST(SceneRecordCodec, NewReaderHasVersion1AndCopiesKeepTheVersion) {
    std::istringstream in;
    FCRSceneReader reader(in, NativeByteOrder);
    // A reader that is not told the version decodes records with the version 1 layout, so
    // SetVersion has to come before the first record of a newer scene.
    EXPECT_EQ(reader.GetVersion(), 1);
    reader.SetVersion(6);
    const FCRSceneReader copy(reader);
    EXPECT_EQ(copy.GetVersion(), 6);
}

TEST(SceneRecordCodec, PointLightFieldOrderByVersion) {
    const std::string version1 =
        ByteBuilder().floats({1, 2, 3}).floats({4, 5, 6, 7}).floats({8, 9}).text(u"ab").bytes();
    FLightPoint light;
    light.Flag1 = true;  // not carried by version 1: must stay as it was
    // The 42 bytes of the empty-name record plus 2 for each of the two characters.
    EXPECT_EQ(consumedAt(1, version1, light), 42u + 4u);
    EXPECT_EQ(light.Vector.Z, 3.0f);
    EXPECT_EQ(light.Color.A, 7.0f);
    EXPECT_EQ(light.Value2, 9.0f);
    EXPECT_EQ(light.Name, u"ab");
    EXPECT_TRUE(light.Flag1);

    const std::string version2 = ByteBuilder()
                                     .floats({1, 2, 3})
                                     .u8(1)
                                     .floats({4, 5, 6, 7})
                                     .floats({8, 9})
                                     .text(u"ab")
                                     .f32(10)
                                     .u8(0)
                                     .bytes();
    FLightPoint light2;
    // Set to the opposite of the stored 0, so the last check proves that the byte was read and not
    // skipped.
    light2.Flag2 = true;
    EXPECT_EQ(consumedAt(2, version2, light2), 48u + 4u);
    EXPECT_TRUE(light2.Flag1);
    EXPECT_EQ(light2.Color.R, 4.0f);
    EXPECT_EQ(light2.Value3, 10.0f);
    EXPECT_FALSE(light2.Flag2);
}

// The reader and writer walk one layout, so a read-back cannot tell a misplaced field: the bytes are
// pinned here, in both directions, for the spot light and the fields its auxiliary twin shares.
TEST(SceneRecordCodec, SpotLightFieldOrderInBothDirectionsAndInItsTwin) {
    // Versions 1 and 2 are the two layouts of this record; the higher numbers are covered by the
    // read-back test further down.
    for (int version : {1, 2}) {
        ByteBuilder shared;
        // Rising numbers make each value tell its place, so two swapped fields cannot cancel out.
        shared.floats({1, 2, 3, 4, 5, 6});
        if (version >= 2) shared.u8(1);
        shared.floats({7, 8}).floats({9, 10, 11, 12}).floats({13, 14}).text(u"spot");
        if (version >= 2) shared.f32(15);
        std::string spotBytes = shared.bytes();
        // The light's own trailing flag exists from version 2 on, while its twin ends in a byte at
        // version 1 as well. At version 1 the two records therefore differ by one byte, 62 against
        // 63 with an empty name.
        if (version >= 2) spotBytes += ByteBuilder().u8(1).bytes();
        const std::string twinBytes = shared.bytes() + ByteBuilder().u8(1).bytes();

        FLightSpot spot;
        EXPECT_EQ(consumedAt(version, spotBytes, spot), spotBytes.size()) << "version " << version;
        FAuxiliaryLightSpot twin;
        EXPECT_EQ(consumedAt(version, twinBytes, twin), twinBytes.size());
        // Both lights share this base, so one loop can check the common fields of the two.
        const FLightSpotFields& twinShared = twin;
        for (const FLightSpotFields* light : {static_cast<const FLightSpotFields*>(&spot), &twinShared}) {
            EXPECT_EQ(light->Vector1.X, 1.0f);
            EXPECT_EQ(light->Vector2.Z, 6.0f);
            // At version 1 the flag is not in the bytes and keeps its default, false. Value5 below
            // keeps 0 for the same reason.
            EXPECT_EQ(light->Flag1, version >= 2);
            EXPECT_EQ(light->Value1, 7.0f);
            EXPECT_EQ(light->Value2, 8.0f);
            EXPECT_EQ(light->Color.R, 9.0f);
            EXPECT_EQ(light->Value3, 13.0f);
            EXPECT_EQ(light->Value4, 14.0f);
            EXPECT_EQ(light->Name, u"spot");
            EXPECT_EQ(light->Value5, version >= 2 ? 15.0f : 0.0f);
        }
        EXPECT_EQ(spot.Flag2, version >= 2);
        // The trailing byte 1 becomes 2.0 in memory, and the encoding below must turn it back into
        // 1.
        EXPECT_EQ(twin.Value6, 2.0f);
        EXPECT_EQ(encodedAt(version, spot), spotBytes);
        EXPECT_EQ(encodedAt(version, twin), twinBytes);
    }
}

TEST(SceneRecordCodec, AuxiliaryLightTrailingByteGivesOneOrTwo) {
    for (int version : {1, 2, 6}) {
        // Any byte other than 0 counts as set, so 7 reads like 1 and its exact value is lost.
        for (unsigned byte : {0u, 1u, 7u}) {
            ByteBuilder point;
            point.floats({1, 2, 3});
            // The optional fields must be built per version: one byte too few or too many here
            // would shift the trailing byte under test.
            if (version >= 2) point.u8(0);
            point.floats({4, 5, 6, 7, 8, 9}).text(u"");
            if (version >= 2) point.f32(10);
            point.u8(byte);
            FAuxiliaryLightPoint light;
            consumedAt(version, point.bytes(), light);
            EXPECT_EQ(light.Value4, byte != 0 ? 2.0f : 1.0f) << "version " << version << " byte " << byte;

            ByteBuilder spot;
            spot.floats({1, 2, 3, 4, 5, 6});
            if (version >= 2) spot.u8(0);
            spot.floats({7, 8, 9, 10, 11, 12, 13, 14}).text(u"");
            if (version >= 2) spot.f32(15);
            spot.u8(byte);
            FAuxiliaryLightSpot spotLight;
            consumedAt(version, spot.bytes(), spotLight);
            EXPECT_EQ(spotLight.Value6, byte != 0 ? 2.0f : 1.0f);
        }
    }
}

TEST(SceneRecordCodec, MaterialExtrasComeRightAfterTheFourStrings) {
    ByteBuilder bytes;
    // The order is HashName, the name, Category, DiffuseMap, NormalMap, the flag for extras and
    // then the two extra strings, with the floats behind them. Reading the extras at the end of
    // the record would take string bytes for floats.
    bytes.u8(1).text(u"n").text(u"c").text(u"d").text(u"m").u8(1).text(u"e1").text(u"e2");
    // Each float holds its own one-based position, so the checks below read as places: Rotation is
    // the sixth float, Shininess the sixteenth.
    for (int i = 0; i < 25; ++i) bytes.f32(static_cast<float>(i + 1));
    FMaterial material;
    EXPECT_EQ(consumedAt(6, bytes.bytes(), material), bytes.size());
    EXPECT_TRUE(material.HashName);
    EXPECT_EQ(material.NormalMap, u"m");
    EXPECT_TRUE(material.HasExtra);
    EXPECT_EQ(material.Extra1, u"e1");
    EXPECT_EQ(material.Extra2, u"e2");
    EXPECT_EQ(material.Color.R, 1.0f);
    EXPECT_EQ(material.Rotation, 6.0f);
    EXPECT_EQ(material.Value2, 11.0f);
    EXPECT_EQ(material.Shininess, 16.0f);
    EXPECT_EQ(material.Value8, 25.0f);
}

TEST(SceneRecordCodec, IndicesAreStoredOneBasedAndReadLoweredByOne) {
    FMesh mesh;
    // Six empty list counts, then the material index. A stored 0 becomes -1, so the index must be
    // kept in a signed type.
    std::string bytes = ByteBuilder().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).bytes();
    consumedAt(1, bytes, mesh);
    EXPECT_EQ(mesh.MaterialIndex, -1);
    bytes = ByteBuilder().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(3).bytes();
    consumedAt(1, bytes, mesh);
    EXPECT_EQ(mesh.MaterialIndex, 2);

    FMesh written;
    written.MaterialIndex = 3;
    // The index follows the six counts, at byte 24, and is written as held, without adding one.
    // Writing back a mesh that was just read would store an index one lower than before.
    EXPECT_EQ(encodedAt(1, written).substr(24), ByteBuilder().u32(3).bytes());

    FSceneNode node;
    ByteBuilder nodeBytes;
    // Ten floats for the transform, a count of two indices, the indices 1 and 5, and no children.
    // The count itself is not lowered, just the indices behind it.
    nodeBytes.floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 1}).u32(2).u32(1).u32(5).u32(0);
    consumedAt(1, nodeBytes.bytes(), node);
    EXPECT_EQ(node.Indices, (std::vector<std::int32_t>{0, 4}));

    FMeshLight light;
    light.Index = 7;
    FMeshLight read;
    consumedAt(4, encodedAt(4, light), read);
    // Unlike the mesh and node indices above, this one passes the record operator unchanged, so
    // code that needs it zero-based has to lower it elsewhere.
    EXPECT_EQ(read.Index, 7u) << "the record operator keeps the light's index";
}

TEST(SceneRecordCodec, MeshListsAreAppendedToWhatTheMeshHolds) {
    FMesh written;
    written.Vectors1 = {{1, 2, 3}, {4, 5, 6}};
    written.Vectors2D = {{7, 8}};
    written.Values1 = {11, 12, 13};
    FMesh read;
    // One vector is already there, so two more make three, and the second one written ends up at
    // position 2. Reading into a mesh that was used before mixes old and new data; start from an
    // empty one.
    read.Vectors1 = {{9, 9, 9}};
    consumedAt(2, encodedAt(2, written), read);
    ASSERT_EQ(read.Vectors1.size(), 3u);
    EXPECT_EQ(read.Vectors1[2].X, 4.0f);
    EXPECT_EQ(read.Values1, written.Values1);
    EXPECT_TRUE(read.Vectors2D == written.Vectors2D);
}

// The fields set here are carried by all six versions. A field missing from an older layout, such
// as the spot light's Flag1 at version 1, would come back with its default and break the
// comparison.
TEST(SceneRecordCodec, EveryWrittenRecordReadsBackAtEveryVersion) {
    FProperty property;
    property.Name = u"prop";
    property.Entries = {{u"b", 2}, {u"a", 1}};
    property.Transforms = {FTransform({1, 2, 3}, {4, 5, 6}, FQuaternion(0, 0, 0, 1))};
    FLightSpot spot;
    spot.Vector2 = {1, 2, 3};
    spot.Value4 = 5;
    spot.Name = u"spot";
    FRectangleLight rectangle;
    rectangle.Vector2D = {3, 4};
    rectangle.Flag3 = true;
    FLightDirect direct{{1, 2, 3}, {4, 5, 6, 7}, 8, 9};
    for (int version = 1; version <= 6; ++version) {
        FProperty readProperty;
        consumedAt(version, encodedAt(version, property), readProperty);
        EXPECT_TRUE(readProperty == property);
        FLightSpot readSpot;
        consumedAt(version, encodedAt(version, spot), readSpot);
        EXPECT_TRUE(readSpot == spot);
        FRectangleLight readRectangle;
        consumedAt(version, encodedAt(version, rectangle), readRectangle);
        EXPECT_TRUE(readRectangle == rectangle);
        FLightDirect readDirect;
        consumedAt(version, encodedAt(version, direct), readDirect);
        EXPECT_TRUE(readDirect == direct);
    }
}

TEST(SceneRecordCodec, WritingAMaterialPrintsOneLine) {
    FMaterial material;
    // The accented letter lies outside ASCII, so it shows whether the line is converted to the
    // local encoding.
    material.Category = u"Metal \u00e9";
    material.Rotation = 1.0f / 3.0f;
    std::ostringstream out;
    FCRSceneWriter writer(out, NativeByteOrder);
    ::testing::internal::CaptureStdout();
    writer << material;
    const std::string console = ::testing::internal::GetCapturedStdout();
    // The line is in the local encoding: UTF-8 on Linux ("C" locale); the ANSI code page on Windows.
#if defined(_WIN32)
    const std::string accented = StringConvert::wstringToLocal(u"\u00e9", StringConvert::userLocale());
    ASSERT_FALSE(accented.empty());
#else
    const std::string accented = "\xc3\xa9";
#endif
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the beginning of the line.
    EXPECT_EQ(console.rfind(" Category:Metal " + accented + " DiffuseMap:", 0), 0u) << console;
    EXPECT_NE(console.find(" Rotation:0.333333\n"), std::string::npos) << console;
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1);
}

// Builds a chain in which each node has exactly one child, stored right behind it, and the last
// has none: for depth 2 the child counts are 1 and 0. A node takes 48 bytes here, so depth 5000
// gives 240000.
std::string nestedNodes(int depth) {
    ByteBuilder bytes;
    for (int level = 0; level < depth; ++level) {
        bytes.floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 1}).u32(0).u32(level + 1 < depth ? 1 : 0);
    }
    return bytes.bytes();
}

// The reader follows the tree as deep as the stream goes; a tree cut short leaves the stream failed.
TEST(SceneRecordCodec, NodeTreesOfAnyDepthRead) {
    constexpr int kDepth = 5000;
    const std::string bytes = nestedNodes(kDepth);
    {
        std::istringstream in(bytes);
        FCRSceneReader reader(in, NativeByteOrder);
        FSceneNode root;
        reader >> root;
        EXPECT_FALSE(reader.fail());
        int depth = 1;
        // Walks down in a loop, so the count itself needs no stack however deep the tree is.
        for (const FSceneNode* node = &root; !node->Children.empty(); node = &node->Children[0]) ++depth;
        EXPECT_EQ(depth, kDepth);
        std::ostringstream out;
        FCRSceneWriter writer(out, NativeByteOrder);
        writer << root;
        // The writer has to cope with the same depth and give back the very same bytes.
        EXPECT_EQ(out.str(), bytes);
    }
    {
        // Without its last byte the child count of the deepest node is incomplete, so the failure
        // arises at the bottom and must still be visible to the caller at the top.
        std::istringstream in(bytes.substr(0, bytes.size() - 1));
        FCRSceneReader reader(in, NativeByteOrder);
        FSceneNode root;
        reader >> root;
        EXPECT_TRUE(reader.fail()) << "a tree cut short fails";
    }
}

TEST(SceneRecordCodec, DamagedCountsReserveOnlyWhatTheStreamHolds) {
    // A node announcing 4 billion children, and a property announcing 4 billion transforms, in a few
    // bytes: reading ends at the end of the input without a huge reservation.
    std::istringstream nodeInput(
        ByteBuilder().floats({0, 0, 0, 1, 1, 1, 0, 0, 0, 1}).u32(0).u32(0xFFFFFFFFu).bytes());
    FCRSceneReader nodeReader(nodeInput, NativeByteOrder);
    FSceneNode node;
    nodeReader >> node;
    EXPECT_TRUE(nodeReader.fail());
    // The input ends right after the count, so memory may be reserved for what could still follow
    // and not for the 4294967295 children announced.
    EXPECT_LE(node.Children.capacity(), 1u);

    // A name, no entries, the huge transform count and then two floats, which is too short for one
    // transform.
    std::istringstream propertyInput(ByteBuilder().text(u"p").u32(0).u32(0xFFFFFFFFu).floats({1, 2}).bytes());
    FCRSceneReader propertyReader(propertyInput, NativeByteOrder);
    FProperty property;
    propertyReader >> property;
    EXPECT_TRUE(propertyReader.fail());
    // Callers must look at the stream's state before using the list, as its last element may be
    // incomplete.
    EXPECT_EQ(property.Transforms.size(), 1u) << "the transform whose read failed is still appended";
    EXPECT_LE(property.Transforms.capacity(), 1u);
}

}  // namespace
}  // namespace vrk
