#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "MemoryFileBuffer.h"

namespace vrktool {
namespace {

constexpr std::int64_t kBlock = 1 << 20;

// Writes `text` at `position` of both the buffer under test and a plain string that models the file.
void writeAt(std::ostream& stream, std::string& model, std::int64_t position, const std::string& text) {
    ASSERT_TRUE(stream.seekp(position)) << position;
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    ASSERT_TRUE(stream) << position;
    model.replace(static_cast<std::size_t>(position), text.size(), text);
}

// The scene writer's pattern across block boundaries: a long run of bytes, then going back to fill in
// a header and a word that straddles a boundary, then on at the end. The copy is the file, byte for byte.
TEST(MemoryFileBuffer, SeekingBackAcrossBlocksGivesTheFileAsWritten) {
    MemoryFileBuffer buffer;
    std::ostream stream(&buffer);
    std::string model;
    for (std::int64_t index = 0; index < 2 * kBlock + kBlock / 2; ++index) {
        const char byte = static_cast<char>(index * 7 % 251);
        stream.put(byte);
        model += byte;
    }
    ASSERT_EQ(stream.tellp(), std::streampos(2 * kBlock + kBlock / 2));
    writeAt(stream, model, 0, std::string(60, 'H'));
    writeAt(stream, model, kBlock - 3, "straddles");
    writeAt(stream, model, 2 * kBlock - 1, "xy");
    EXPECT_FALSE(stream.seekp(static_cast<std::streamoff>(model.size() + 1))) << "beyond the end";
    stream.clear();
    EXPECT_FALSE(stream.seekp(-1, std::ios_base::beg));
    stream.clear();
    ASSERT_TRUE(stream.seekp(0, std::ios_base::end));
    const std::string tail(kBlock / 2 + 5, 'T');  // ends just past the third block
    stream.write(tail.data(), static_cast<std::streamsize>(tail.size()));
    model += tail;
    ASSERT_TRUE(stream.flush());

    EXPECT_EQ(buffer.size(), static_cast<std::int64_t>(model.size()));
    std::ostringstream copy;
    ASSERT_TRUE(buffer.copyTo(copy));
    EXPECT_TRUE(copy.str() == model) << copy.str().size() << " bytes, not " << model.size();
    EXPECT_EQ(buffer.error(), 0);
}

TEST(MemoryFileBuffer, EmptyAndRefusingSinks) {
    MemoryFileBuffer empty;
    std::ostringstream copy;
    EXPECT_TRUE(empty.copyTo(copy));
    EXPECT_EQ(copy.str(), "");

    MemoryFileBuffer buffer;
    std::ostream stream(&buffer);
    stream << "scene";
    std::ostream refusing(nullptr);
    EXPECT_FALSE(buffer.copyTo(refusing));
}

}  // namespace
}  // namespace vrktool
