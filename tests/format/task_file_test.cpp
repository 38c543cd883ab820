/*
 * Task files are built in memory and handed to FCRTaskDeserializer: taskFile writes the magic,
 * version and camera count, and camera appends one record per size. The tests cover both record
 * layouts, rejected headers, truncated data, repeated reads into one object and copies. A true
 * result from deserialize means the header was accepted, not that every promised camera arrived; a
 * short list shows in the stream's fail state.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ByteBuilder.h"
#include "vrk/format/FCRTaskDeserializer.h"

namespace vrk {
namespace {

using testing::ByteBuilder;

// A version 1 record is nine floats, one more float and two integers: 36 + 4 + 8 = 48 bytes. From
// version 2 a flag byte precedes the width, making 49; for version 1 the flag argument is ignored.
ByteBuilder& camera(ByteBuilder& bytes, int version, std::uint32_t width, std::uint32_t height,
                    bool flag = false) {
    bytes.floats({1, 2, 3, 4, 5, 6, 7, 8, 9}).f32(0.5f);
    if (version >= 2) bytes.u8(flag ? 1 : 0);
    return bytes.u32(width).u32(height);
}

// The count comes from the list, so it matches the records; a test that needs a false count builds
// its bytes itself. No flag is passed on, so version 2 files store 0.
std::string taskFile(int version, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizes) {
    ByteBuilder bytes;
    bytes.raw("zcrt").u32(static_cast<std::uint32_t>(version)).u32(static_cast<std::uint32_t>(sizes.size()));
    for (const auto& size : sizes) camera(bytes, version, size.first, size.second);
    return bytes.bytes();
}

TEST(TaskFile, Version2CameraWithItsResolution) {
    std::istringstream in(taskFile(2, {{1920, 1080}}));
    FCRTaskDeserializer task;
    ASSERT_TRUE(task.deserialize(in));
    EXPECT_EQ(task.GetHeader().Version, 2u);
    ASSERT_EQ(task.GetCameraList().size(), 1u);
    const FCamera& read = task.GetCamera(0);
    EXPECT_EQ(read.resolution_x, 1920u);
    EXPECT_EQ(read.resolution_y, 1080u);
    EXPECT_FALSE(read.Flag);
    EXPECT_EQ(read.Value1, 0.5f);
    EXPECT_EQ(read.Vector3.Z, 9.0f);
}

TEST(TaskFile, Version1CameraHas48BytesAndKeepsFlagTrue) {
    const std::string bytes = taskFile(1, {{640, 480}, {800, 600}});
    EXPECT_EQ(bytes.size(), 12u + 2 * 48u);
    std::istringstream in(bytes);
    FCRTaskDeserializer task;
    ASSERT_TRUE(task.deserialize(in));
    ASSERT_EQ(task.GetCameraList().size(), 2u);
    // Version 1 stores no flag byte, so this true is the value a camera has without one being
    // read.
    EXPECT_TRUE(task.GetCamera(0).Flag);
    EXPECT_TRUE(task.GetCamera(1).Flag);
    EXPECT_EQ(task.GetCamera(1).resolution_y, 600u);
    EXPECT_FALSE(in.fail());
}

TEST(TaskFile, WrongMagicOrShortHeaderGivesFalse) {
    // The first two inputs have a full 12 bytes but the wrong magic; the others end inside the
    // header. The last needs its explicit length of 7 because the literal contains zero bytes.
    for (const std::string& bytes :
         {std::string("zcrm") + std::string(8, '\0'), std::string("abcd") + std::string(8, '\0'),
          std::string(), std::string("zcr"), std::string("zcrt\x02\0\0", 7)}) {
        std::istringstream in(bytes);
        FCRTaskDeserializer task;
        EXPECT_FALSE(task.deserialize(in)) << bytes.size() << " bytes";
        EXPECT_TRUE(task.GetCameraList().empty());
    }
}

TEST(TaskFile, EmptyCameraList) {
    std::istringstream in(taskFile(2, {}));
    FCRTaskDeserializer task;
    EXPECT_TRUE(task.deserialize(in));
    EXPECT_EQ(task.GetHeader().Version, 2u);
    EXPECT_TRUE(task.GetCameraList().empty());
}

TEST(TaskFile, SecondReadAppendsCameras) {
    FCRTaskDeserializer task;
    std::istringstream first(taskFile(2, {{1, 2}}));
    std::istringstream second(taskFile(1, {{3, 4}, {5, 6}}));
    second.seekg(0, std::ios::end);  // read from the start whatever the position
    ASSERT_TRUE(task.deserialize(first));
    ASSERT_TRUE(task.deserialize(second));
    ASSERT_EQ(task.GetCameraList().size(), 3u);
    // Cameras accumulate as 1 + 2 = 3, so index 2 is the second file's second camera, while the
    // header is replaced by the latest read.
    EXPECT_EQ(task.GetCamera(2).resolution_x, 5u);
    EXPECT_EQ(task.GetHeader().Version, 1u);
}

TEST(TaskFile, TruncatedOrLyingCountGivesWhatWasRead) {
    ByteBuilder bytes;
    bytes.raw("zcrt").u32(2).u32(0xFFFFFFFFu);
    camera(bytes, 2, 7, 8);
    const std::string full = bytes.bytes();
    // Cuts run from the bare 12-byte header to the full 61 bytes. Up to 60 the first camera is
    // incomplete; at 61 it is whole and the second read fails. Reading must stop there, whatever
    // the count says.
    for (std::size_t cut = 12; cut <= full.size(); ++cut) {
        std::istringstream in(full.substr(0, cut));
        FCRTaskDeserializer task;
        EXPECT_TRUE(task.deserialize(in)) << cut;
        // The complete camera, plus the one whose read failed.
        const std::size_t expected = cut == full.size() ? 2u : 1u;
        EXPECT_EQ(task.GetCameraList().size(), expected) << cut;
        // At most 49 bytes follow the header, room for one record, although the count promises
        // 4294967295.
        EXPECT_LE(task.GetCameraList().capacity(), 2u) << "reservation bounded by the bytes left";
        EXPECT_TRUE(in.fail());
    }
}

TEST(TaskFile, PathThatNamesNoFileGivesFalse) {
    FCRTaskDeserializer task;
    // A preset version shows that a failed open leaves the header as it was.
    task.Header.Version = 9;
    EXPECT_FALSE(task.deserialize(std::string("/nonexistent/dir/CRTask")));
    EXPECT_EQ(task.GetHeader().Version, 9u);
}

TEST(TaskFile, CopiesAreDeep) {
    std::istringstream in(taskFile(2, {{1, 2}}));
    FCRTaskDeserializer task;
    ASSERT_TRUE(task.deserialize(in));
    FCRTaskDeserializer copy(task);
    // Emptying the copy must leave the original's camera list alone.
    copy.Cameras.clear();
    EXPECT_EQ(task.GetCameraList().size(), 1u);
    FCRTask plain = task;
    EXPECT_EQ(plain.GetCamera(0).resolution_y, 2u);
}

}  // namespace
}  // namespace vrk
