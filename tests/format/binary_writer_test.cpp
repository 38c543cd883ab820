/*
 * Pins down, byte for byte, what BinaryWriter puts on a stream in each byte order. The output
 * tests pass a callback to written, which runs it on a writer over an in-memory stream and returns
 * the bytes for checking against literal values. Single values go through a table of cases;
 * counted sequences have their own tests, since they also depend on how elements are written. The
 * failure tests build their writer directly, because written expects the stream to stay good.
 */
#include "vrk/format/BinaryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vrk {
namespace {

// The check on good() does not end the helper, so after a failed write the bytes are still
// returned and compared.
std::vector<int> written(StreamByteOrder order, const std::function<void(BinaryWriter&)>& write) {
    std::ostringstream out;
    BinaryWriter writer(out, order);
    write(writer);
    EXPECT_TRUE(writer.good());
    std::vector<int> bytes;
    for (const char byte : out.str()) {
        // Where char is signed, the byte 0xFE would widen to -2 and not equal the expected 254;
        // unsigned char keeps the range 0 to 255.
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    return bytes;
}

struct EncodingCase {
    const char* name;
    std::function<void(BinaryWriter&)> write;
    std::vector<int> littleEndian;
    std::vector<int> bigEndian;
};

TEST(BinaryWriter, EncodesEveryPrimitiveByteExactInBothOrders) {
    // Strings go out as a 32-bit count, the characters and a zero terminator. The count is in
    // bytes and includes the terminator: "abc" gives 3 + 1 = 4, u"ab" gives (2 + 1) * 2 = 6. A
    // zero inside a string is data, so those cases pass the length 3 explicitly; without it the
    // constructor would stop at the first zero.
    const std::vector<EncodingCase> cases = {
        {"bool true", [](BinaryWriter& w) { w << true; }, {0x01}, {0x01}},
        {"bool false", [](BinaryWriter& w) { w << false; }, {0x00}, {0x00}},
        {"char", [](BinaryWriter& w) { w << 'a'; }, {0x61}, {0x61}},
        {"signed char", [](BinaryWriter& w) { w << static_cast<signed char>(-2); }, {0xFE}, {0xFE}},
        {"unsigned char", [](BinaryWriter& w) { w << static_cast<unsigned char>(0xAB); }, {0xAB}, {0xAB}},
        {"int16", [](BinaryWriter& w) { w << static_cast<std::int16_t>(-2); }, {0xFE, 0xFF}, {0xFF, 0xFE}},
        {"uint16",
         [](BinaryWriter& w) { w << static_cast<std::uint16_t>(0x0102); },
         {0x02, 0x01},
         {0x01, 0x02}},
        {"char16", [](BinaryWriter& w) { w << u'\x20AC'; }, {0xAC, 0x20}, {0x20, 0xAC}},
        {"int32 1", [](BinaryWriter& w) { w << std::int32_t{1}; }, {1, 0, 0, 0}, {0, 0, 0, 1}},
        {"uint32", [](BinaryWriter& w) { w << std::uint32_t{0x01020304}; }, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {"int64",
         [](BinaryWriter& w) { w << std::int64_t{-2}; },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"uint64",
         [](BinaryWriter& w) { w << std::uint64_t{0x0102030405060708}; },
         {8, 7, 6, 5, 4, 3, 2, 1},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float 1.0", [](BinaryWriter& w) { w << 1.0f; }, {0x00, 0x00, 0x80, 0x3F}, {0x3F, 0x80, 0x00, 0x00}},
        {"double 1.0",
         [](BinaryWriter& w) { w << 1.0; },
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"empty string", [](BinaryWriter& w) { w << std::string(); }, {1, 0, 0, 0, 0}, {0, 0, 0, 1, 0}},
        {"string abc",
         [](BinaryWriter& w) { w << std::string("abc"); },
         {4, 0, 0, 0, 0x61, 0x62, 0x63, 0},
         {0, 0, 0, 4, 0x61, 0x62, 0x63, 0}},
        {"char array abc",
         [](BinaryWriter& w) { w << "abc"; },
         {4, 0, 0, 0, 0x61, 0x62, 0x63, 0},
         {0, 0, 0, 4, 0x61, 0x62, 0x63, 0}},
        {"string with zero byte written whole",
         [](BinaryWriter& w) { w << std::string("a\0b", 3); },
         {4, 0, 0, 0, 0x61, 0, 0x62, 0},
         {0, 0, 0, 4, 0x61, 0, 0x62, 0}},
        {"empty wide string",
         [](BinaryWriter& w) { w << std::u16string(); },
         {2, 0, 0, 0, 0, 0},
         {0, 0, 0, 2, 0, 0}},
        {"wide string ab",
         [](BinaryWriter& w) { w << std::u16string(u"ab"); },
         {6, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0},
         {0, 0, 0, 6, 0, 0x61, 0, 0x62, 0, 0}},
        {"wide array ab",
         [](BinaryWriter& w) { w << u"ab"; },
         {6, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0},
         {0, 0, 0, 6, 0, 0x61, 0, 0x62, 0, 0}},
        {"wide string with zero unit written whole",
         [](BinaryWriter& w) { w << std::u16string(u"a\0b", 3); },
         {8, 0, 0, 0, 0x61, 0, 0, 0, 0x62, 0, 0, 0},
         {0, 0, 0, 8, 0, 0x61, 0, 0, 0, 0x62, 0, 0}},
        {"raw bytes", [](BinaryWriter& w) { w.writeRaw(std::string("xy")); }, {0x78, 0x79}, {0x78, 0x79}},
        {"raw buffer", [](BinaryWriter& w) { w.writeRaw("xyz", 2); }, {0x78, 0x79}, {0x78, 0x79}},
        {"bom", [](BinaryWriter& w) { w.writeBOM(); }, {0xFF, 0xFE}, {0xFE, 0xFF}},
        {"chained values", [](BinaryWriter& w) { w << std::uint16_t{1} << 'z'; }, {1, 0, 0x7A}, {0, 1, 0x7A}},
    };
    for (const EncodingCase& encoding : cases) {
        SCOPED_TRACE(encoding.name);
        // Native order is held to the little-endian list, not to the layout of the host.
        EXPECT_EQ(written(NativeByteOrder, encoding.write), encoding.littleEndian);
        EXPECT_EQ(written(LittleEndianByteOrder, encoding.write), encoding.littleEndian);
        EXPECT_EQ(written(BigEndianByteOrder, encoding.write), encoding.bigEndian);
    }
}

TEST(BinaryWriter, ReportsItsByteOrder) {
    std::ostringstream out;
    EXPECT_EQ(BinaryWriter(out, NativeByteOrder).byteOrder(), LittleEndianByteOrder);
    EXPECT_EQ(BinaryWriter(out, LittleEndianByteOrder).byteOrder(), LittleEndianByteOrder);
    EXPECT_EQ(BinaryWriter(out, BigEndianByteOrder).byteOrder(), BigEndianByteOrder);
    EXPECT_EQ(BinaryWriter(out, static_cast<StreamByteOrder>(7)).byteOrder(), LittleEndianByteOrder);
    const BinaryWriter bigEndian(out, BigEndianByteOrder);
    const BinaryWriter copy(bigEndian);
    EXPECT_EQ(copy.byteOrder(), BigEndianByteOrder);
    // A copy refers to the same stream object, so both writers append to one output.
    EXPECT_EQ(&copy.stream(), &out);
}

struct Pair {
    std::int16_t first = 0;
    std::int16_t second = 0;
};

// Writing a vector of Pair needs this operator for its elements. Each field is ordered on its own:
// {3, -1} gives 0, 3, 0xFF, 0xFF in big endian.
BinaryWriter& operator<<(BinaryWriter& writer, const Pair& pair) {
    return writer << pair.first << pair.second;
}

TEST(BinaryWriter, WritesCountedSequencesElementByElementAndInBulk) {
    const std::vector<std::uint32_t> numbers = {1, 0x0A0B0C0D};
    EXPECT_EQ(written(LittleEndianByteOrder, [&](BinaryWriter& w) { w << numbers; }),
              (std::vector<int>{2, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(written(BigEndianByteOrder, [&](BinaryWriter& w) { w << numbers; }),
              (std::vector<int>{0, 0, 0, 2, 0, 0, 0, 1, 0x0A, 0x0B, 0x0C, 0x0D}));

    const std::vector<Pair> pairs = {{1, 2}, {3, -1}};
    EXPECT_EQ(written(BigEndianByteOrder, [&](BinaryWriter& w) { w << pairs; }),
              (std::vector<int>{0, 0, 0, 2, 0, 1, 0, 2, 0, 3, 0xFF, 0xFF}));

    const std::vector<std::u16string> names = {u"a"};
    // A sequence counts elements, while a string inside it still counts bytes: one name, then (1 +
    // 1) * 2 = 4 for u"a" and its terminator.
    EXPECT_EQ(written(LittleEndianByteOrder, [&](BinaryWriter& w) { w << names; }),
              (std::vector<int>{1, 0, 0, 0, 4, 0, 0, 0, 0x61, 0, 0, 0}));

    EXPECT_EQ(written(LittleEndianByteOrder, [](BinaryWriter& w) { w << std::vector<float>(); }),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST(BinaryWriter, BigEndianBulkWriteLeavesTheSourceUntouchedAcrossChunks) {
    std::vector<std::uint32_t> numbers(10000);
    for (std::uint32_t index = 0; index < numbers.size(); ++index) {
        numbers[index] = index;
    }
    // The lambda captures the vector by reference, so a writer that swapped bytes in place would
    // change it; this earlier copy would reveal that.
    const std::vector<std::uint32_t> original = numbers;
    const std::vector<int> bytes = written(BigEndianByteOrder, [&](BinaryWriter& w) { w << numbers; });
    EXPECT_EQ(numbers, original);
    ASSERT_EQ(bytes.size(), 4 + 4 * numbers.size());
    // The last element follows the 4-byte count and 9999 elements, at offset 40000 of 40004. Its
    // value 9999 is 0x270F, hence the final bytes 0x27, 0x0F.
    const std::size_t last = 4 + 4 * 9999;
    EXPECT_EQ((std::vector<int>(bytes.begin() + last, bytes.end())), (std::vector<int>{0, 0, 0x27, 0x0F}));
}

TEST(BinaryWriter, FailedWritesShowInTheStreamFlags) {
    std::ostringstream out;
    // With badbit already set, nothing may reach the buffer. fail() is true as well, because it
    // covers badbit.
    out.setstate(std::ios_base::badbit);
    BinaryWriter writer(out, NativeByteOrder);
    writer << std::uint32_t{1} << std::string("abc");
    EXPECT_TRUE(writer.bad());
    EXPECT_TRUE(writer.fail());
    EXPECT_FALSE(writer.good());
    EXPECT_TRUE(out.str().empty());
}

TEST(BinaryWriter, RefusesACountThatDoesNotFitIn32Bits) {
    std::ostringstream out;
    BinaryWriter writer(out, NativeByteOrder);
    // This is the first count above 0xFFFFFFFF. Cut to 32 bits it would become 0 and pass for an
    // empty sequence, so it must be refused before a byte is written.
    EXPECT_FALSE(writer.writeCount(std::size_t{1} << 32));
    EXPECT_TRUE(writer.fail());
    EXPECT_TRUE(out.str().empty());
}

}  // namespace
}  // namespace vrk
