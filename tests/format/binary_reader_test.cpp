/*
 * Pins down how BinaryReader turns bytes into values and, just as much, what it leaves behind when
 * the input ends early or a count is damaged. Most tests feed hand-written bytes and then check
 * both the value and the stream state, because a failed read may still deliver part of its data.
 * Helper types supply the conditions: a stream buffer that hands out small pieces, an allocator
 * that logs the largest request, and two equal float triples of which one is declared plain. The
 * bulk-copy checks take element-by-element writing as their reference and compare the bulk results
 * with it.
 */
#include "vrk/format/BinaryReader.h"
#include "vrk/format/BinaryWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vrk/util/MemoryStream.h"

namespace vrk {
namespace {

// Takes ints so that values above 127 can be listed without a narrowing error. The string is built
// byte by byte, so zero bytes stay part of it, whereas construction from a literal would stop at
// the first one.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (const int value : values) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

// An input stream buffer that cannot seek and does not know how much is left, like a network or an
// inflating stream: it hands out its bytes in small pieces.
class TrickleBuffer : public std::streambuf {
  public:
    explicit TrickleBuffer(std::string data) : data_(std::move(data)) {}

  protected:
    // Exposes at most three bytes per call, so a four-byte value has to be put together from at
    // least two pieces. An input of 17 bytes takes five pieces of three and one of two.
    int_type underflow() override {
        if (position_ >= data_.size()) {
            return traits_type::eof();
        }
        const std::size_t piece = std::min<std::size_t>(3, data_.size() - position_);
        char* begin = &data_[position_];
        // The get area points straight into data_, so the string must not change while the buffer
        // is being read. position_ marks the end of the exposed piece, not the next byte to be
        // read.
        setg(begin, begin, begin + piece);
        position_ += piece;
        // to_int_type keeps a 0xFF byte distinct from eof; a plain conversion of a signed char
        // would give -1 for both.
        return traits_type::to_int_type(*begin);
    }

  private:
    std::string data_;
    std::size_t position_ = 0;
};

// Records the largest single allocation made for a vector.
struct AllocationLog {
    std::size_t largestBytes = 0;
};

template <class T>
struct LoggingAllocator {
    using value_type = T;
    // Not owned: the log must outlive every container that allocates through it, which is why the
    // tests declare it before the vector.
    AllocationLog* log;
    explicit LoggingAllocator(AllocationLog* target) : log(target) {}
    // Containers may rebind the allocator to another element type. Passing the pointer on keeps
    // such requests in the same log.
    template <class U>
    LoggingAllocator(const LoggingAllocator<U>& other) : log(other.log) {}
    T* allocate(std::size_t count) {
        // Logged before allocating, so that a request too large to succeed is recorded as well.
        log->largestBytes = std::max(log->largestBytes, count * sizeof(T));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* pointer, std::size_t count) { std::allocator<T>().deallocate(pointer, count); }
    template <class U>
    bool operator==(const LoggingAllocator<U>& other) const {
        return log == other.log;
    }
    template <class U>
    bool operator!=(const LoggingAllocator<U>& other) const {
        return log != other.log;
    }
};

// A record read through its own operator>> (one float at a time) ...
struct SlowTriple {
    float x = 0, y = 0, z = 0;
};
BinaryReader& operator>>(BinaryReader& reader, SlowTriple& triple) {
    return reader >> triple.x >> triple.y >> triple.z;
}

// ... and the same layout declared plain, so sequences of it are copied in bulk.
struct PlainTriple {
    float x = 0, y = 0, z = 0;
};
// Reading a vector of this type may bypass this operator and copy in bulk, so it can end up
// without a caller; the attribute then prevents a warning.
[[maybe_unused]] BinaryReader& operator>>(BinaryReader& reader, PlainTriple& triple) {
    return reader >> triple.x >> triple.y >> triple.z;
}

}  // namespace

// A specialisation has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed around it. It must also come before the first read of a vector of PlainTriple, or that
// read would use the general template.
template <>
struct PlainBinaryElement<PlainTriple> : PlainBinaryLayout<4> {};

namespace {

TEST(BinaryReader, ReadsEveryPrimitiveInBothOrders) {
    // In order: 01; FE FF as -2; 1 in four bytes; 00 00 80 3F as 1.0f; six zeros and F0 3F as 1.0;
    // the bytes 8 down to 1; AC 20 as the euro sign; and 02 for the flag.
    std::istringstream little(bytes({0x01, 0xFE, 0xFF, 1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0,    0,    0,   0, 0,
                                     0,    0xF0, 0x3F, 8, 7, 6, 5, 4, 3, 2,    1,    0xAC, 0x20, 0x02}));
    BinaryReader reader(little, NativeByteOrder);
    unsigned char byte = 0;
    std::int16_t shortValue = 0;
    std::int32_t intValue = 0;
    float floatValue = 0;
    double doubleValue = 0;
    std::uint64_t longValue = 0;
    char16_t unit = 0;
    bool flag = false;
    reader >> byte >> shortValue >> intValue >> floatValue >> doubleValue >> longValue >> unit >> flag;
    EXPECT_TRUE(reader.good());
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(shortValue, -2);
    EXPECT_EQ(intValue, 1);
    EXPECT_EQ(floatValue, 1.0f);
    EXPECT_EQ(doubleValue, 1.0);
    EXPECT_EQ(longValue, 0x0102030405060708u);
    EXPECT_EQ(unit, u'\x20AC');
    EXPECT_TRUE(flag);  // any non-zero byte reads as true

    // Multi-byte values now start with their highest byte: 3F 80 00 00 is 1.0f and 20 AC the same
    // character as before.
    std::istringstream big(
        bytes({0xFF, 0xFE, 0, 0, 0, 1, 0x3F, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 0xAC}));
    BinaryReader bigReader(big, BigEndianByteOrder);
    std::uint32_t unsignedValue = 0;
    bigReader >> shortValue >> unsignedValue >> floatValue >> longValue >> unit;
    EXPECT_TRUE(bigReader.good());
    EXPECT_EQ(shortValue, -2);
    EXPECT_EQ(unsignedValue, 1u);
    EXPECT_EQ(floatValue, 1.0f);
    EXPECT_EQ(longValue, 0x0102030405060708u);
    EXPECT_EQ(unit, u'\x20AC');
}

TEST(BinaryReader, ReportsByteOrderAndAdoptsTheByteOrderMark) {
    struct Case {
        StreamByteOrder constructed;
        std::string mark;
        StreamByteOrder before;
        StreamByteOrder after;
    };
    // In these rows only FF FE leads to little-endian. Zero bytes, a lone FF and an empty stream
    // all end as big-endian, so a reader constructed as little-endian does not keep its order when
    // the mark is missing.
    const std::vector<Case> cases = {
        {NativeByteOrder, bytes({0xFE, 0xFF}), LittleEndianByteOrder, BigEndianByteOrder},
        {LittleEndianByteOrder, bytes({0xFF, 0xFE}), LittleEndianByteOrder, LittleEndianByteOrder},
        {BigEndianByteOrder, bytes({0xFF, 0xFE}), BigEndianByteOrder, LittleEndianByteOrder},
        {NativeByteOrder, bytes({0x00, 0x00}), LittleEndianByteOrder, BigEndianByteOrder},
        {NativeByteOrder, bytes({0xFF}), LittleEndianByteOrder, BigEndianByteOrder},  // short read
        {NativeByteOrder, "", LittleEndianByteOrder, BigEndianByteOrder},
    };
    for (const Case& testCase : cases) {
        std::istringstream in(testCase.mark);
        BinaryReader reader(in, testCase.constructed);
        EXPECT_EQ(reader.byteOrder(), testCase.before);
        reader.readBOM();
        EXPECT_EQ(reader.byteOrder(), testCase.after) << "mark of " << testCase.mark.size() << " bytes";
    }
}

TEST(BinaryReader, CopyReadsTheSameStreamInTheSameOrder) {
    std::istringstream in(bytes({0, 0, 0, 7}));
    BinaryReader reader(in, BigEndianByteOrder);
    // The copy shares the stream, so reading through either one moves the position of both. If the
    // order were not copied, the bytes 0, 0, 0, 7 would read as 117440512.
    BinaryReader copy(reader);
    EXPECT_EQ(&copy.stream(), &in);
    std::uint32_t value = 0;
    copy >> value;
    EXPECT_EQ(value, 7u);
}

TEST(BinaryReader, ReadsByteStringsByTheirCount) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
        bool good;
        std::size_t leftOver;
    };
    // The count is in bytes and includes the terminating zero, so "abc" is stored with 4. All
    // counted bytes are consumed even if a zero ends the text earlier: for 'a', 0, 'b', 0 nothing
    // is left over.
    const std::vector<Case> cases = {
        {"abc", bytes({4, 0, 0, 0, 'a', 'b', 'c', 0, 'x'}), "abc", true, 1},
        {"empty", bytes({1, 0, 0, 0, 0}), "", true, 0},
        {"count 0 reads nothing more", bytes({0, 0, 0, 0, 'x'}), "", true, 1},
        {"zero in the middle ends the text", bytes({4, 0, 0, 0, 'a', 0, 'b', 0}), "a", true, 0},
        {"no terminator keeps every byte", bytes({2, 0, 0, 0, 'a', 'b'}), "ab", true, 0},
        {"count cut short", bytes({4, 0}), "", false, 0},
        {"bytes cut short", bytes({9, 0, 0, 0, 'a', 'b'}), "ab", false, 0},
        {"damaged huge count", bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), "a", false, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::istringstream in(testCase.input);
        BinaryReader reader(in, NativeByteOrder);
        // Starting with content shows that a read replaces the string even when it fails: a count
        // cut short must leave it empty.
        std::string value = "previous";
        reader >> value;
        EXPECT_EQ(value, testCase.expected);
        EXPECT_EQ(reader.good(), testCase.good);
        EXPECT_LE(value.capacity(), 64u);  // the damaged count reserved nothing it could not fill
        // Iterating over the buffer rather than the stream ignores the fail state, so the leftover
        // bytes can be counted after a failed read too.
        std::string rest((std::istreambuf_iterator<char>(in.rdbuf())), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest.size(), testCase.leftOver);
    }
}

TEST(BinaryReader, ReadsWideStringsByTheirCountInBothOrders) {
    struct Case {
        const char* name;
        StreamByteOrder order;
        std::string input;
        std::u16string expected;
        bool good;
        std::size_t leftOver;
    };
    // Here too the count is in bytes, not in units: "ab" and its zero unit make 6. With an odd
    // count of 5 the fifth byte is consumed and dropped, leaving only 'x'. When the input ends
    // inside a unit, the lone byte is dropped as well, so 'a', 0, 'b' gives "a".
    const std::vector<Case> cases = {
        {"ab little-endian", NativeByteOrder, bytes({6, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}), u"ab", true, 0},
        {"ab big-endian", BigEndianByteOrder, bytes({0, 0, 0, 6, 0, 'a', 0, 'b', 0, 0}), u"ab", true, 0},
        {"empty", NativeByteOrder, bytes({2, 0, 0, 0, 0, 0}), u"", true, 0},
        {"odd count 5 consumes five bytes", NativeByteOrder, bytes({5, 0, 0, 0, 'a', 0, 'b', 0, 'c', 'x'}),
         u"ab", true, 1},
        {"zero unit ends the text", NativeByteOrder, bytes({8, 0, 0, 0, 'a', 0, 0, 0, 'b', 0, 0, 0}), u"a",
         true, 0},
        {"count cut short", NativeByteOrder, bytes({6}), u"", false, 0},
        {"units cut short", NativeByteOrder, bytes({10, 0, 0, 0, 'a', 0, 'b'}), u"a", false, 0},
        {"damaged huge count", BigEndianByteOrder, bytes({0xFF, 0xFF, 0xFF, 0xFE, 0, 'z'}), u"z", false, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::istringstream in(testCase.input);
        BinaryReader reader(in, testCase.order);
        std::u16string value = u"previous";
        reader >> value;
        EXPECT_EQ(value, testCase.expected);
        EXPECT_EQ(reader.good(), testCase.good);
        // Capacity is counted in two-byte units here. Reserving for the damaged count would exceed
        // this limit by far.
        EXPECT_LE(value.capacity(), 64u);
        std::string rest((std::istreambuf_iterator<char>(in.rdbuf())), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest.size(), testCase.leftOver);
    }
}

TEST(BinaryReader, ReadRawDeliversExactlyTheBytesRead) {
    std::istringstream in("abcdef");
    BinaryReader reader(in, NativeByteOrder);
    char buffer[2];
    reader.readRaw(buffer, 2);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    std::string value = "previous";
    reader.readRaw(3, value);
    EXPECT_EQ(value, "cde");
    EXPECT_TRUE(reader.good());
    // Only "f" remains, so the string shrinks from three bytes to one instead of keeping old or
    // padded content.
    reader.readRaw(10, value);
    EXPECT_EQ(value, "f");
    EXPECT_TRUE(reader.eof());
    EXPECT_TRUE(reader.fail());
    // The shift starts from a size_t because shifting an int by 40 bits would be undefined.
    reader.readRaw(std::size_t{1} << 40, value);  // a failed stream delivers nothing, reserves nothing
    EXPECT_EQ(value, "");
    EXPECT_LE(value.capacity(), 64u);
}

// Runs one set of expectations on any element with floats x, y and z. Element-by-element reading
// and bulk copying must therefore agree on what a truncated input leaves in the vector, not just
// on complete input.
template <class Element>
void expectSequenceResults(StreamByteOrder order) {
    const bool big = order == BigEndianByteOrder;
    // memcpy yields the host's byte order and the reversal turns it into big-endian, so this
    // helper and the next one presume a little-endian host.
    auto floatBytes = [big](float value) {
        std::string encoded(4, '\0');
        std::memcpy(&encoded[0], &value, 4);
        if (big) {
            std::reverse(encoded.begin(), encoded.end());
        }
        return encoded;
    };
    auto countBytes = [big](std::uint32_t count) {
        std::string encoded(4, '\0');
        std::memcpy(&encoded[0], &count, 4);
        if (big) {
            std::reverse(encoded.begin(), encoded.end());
        }
        return encoded;
    };
    const std::string two =
        floatBytes(1) + floatBytes(2) + floatBytes(3) + floatBytes(4) + floatBytes(5) + floatBytes(6);

    {  // appends to what the vector holds
        std::istringstream in(countBytes(2) + two);
        BinaryReader reader(in, order);
        // One element is there already, so a count of 2 gives three, and the first one read lands
        // at index 1.
        std::vector<Element> elements(1);
        reader >> elements;
        ASSERT_EQ(elements.size(), 3u);
        EXPECT_EQ(elements[1].x, 1.0f);
        EXPECT_EQ(elements[2].z, 6.0f);
        EXPECT_TRUE(reader.good());
    }
    {  // the stream ends after one complete element and a part of the next: two new elements
        // 16 bytes are one triple of 12 and the first float of the next. The second element is
        // kept with x = 4, and the third one counted is not added.
        std::istringstream in(countBytes(3) + two.substr(0, 16));
        BinaryReader reader(in, order);
        std::vector<Element> elements;
        reader >> elements;
        ASSERT_EQ(elements.size(), 2u);
        EXPECT_EQ(elements[0].y, 2.0f);
        EXPECT_EQ(elements[1].x, 4.0f);
        EXPECT_TRUE(reader.eof());
        EXPECT_TRUE(reader.fail());
    }
    {  // the stream ends right after k complete elements: k + 1 new elements
        // The count says 5 but two triples are present. The third is added before its read fails,
        // so the size alone does not tell how many elements are complete; the caller must check
        // the stream state.
        std::istringstream in(countBytes(5) + two);
        BinaryReader reader(in, order);
        std::vector<Element> elements;
        reader >> elements;
        EXPECT_EQ(elements.size(), 3u);
        EXPECT_TRUE(reader.fail());
    }
    {  // count 0, and a count that cannot be read, leave the vector unchanged
        std::istringstream zero(countBytes(0) + two);
        BinaryReader reader(zero, order);
        std::vector<Element> elements(2);
        reader >> elements;
        EXPECT_EQ(elements.size(), 2u);
        EXPECT_TRUE(reader.good());
        // Three of the four count bytes are present, so the read fails before it touches the two
        // elements.
        std::istringstream cut(countBytes(0).substr(0, 3));
        BinaryReader cutReader(cut, order);
        cutReader >> elements;
        EXPECT_EQ(elements.size(), 2u);
        EXPECT_TRUE(cutReader.fail());
    }
}

TEST(BinaryReader, CountedSequencesAppendAndKeepThePartialLastElement) {
    for (const StreamByteOrder order : {LittleEndianByteOrder, BigEndianByteOrder}) {
        SCOPED_TRACE(order);
        expectSequenceResults<SlowTriple>(order);
        expectSequenceResults<PlainTriple>(order);
    }
}

TEST(BinaryReader, BulkSequencesOfNumbersMatchElementByElementReading) {
    // A big-endian count of 3, then 00 01, 00 02 and FF FE, the last being -2.
    std::string input = bytes({0, 0, 0, 3, 0, 1, 0, 2, 0xFF, 0xFE});
    std::istringstream in(input);
    BinaryReader reader(in, BigEndianByteOrder);
    std::vector<std::int16_t> values;
    reader >> values;
    EXPECT_EQ(values, (std::vector<std::int16_t>{1, 2, -2}));

    std::vector<std::u16string> names;
    // The outer 2 counts strings, while each string carries its own byte count: 4 for "a" with its
    // zero unit, and 2 for a zero unit alone, which is the empty text.
    std::istringstream strings(bytes({2, 0, 0, 0, 4, 0, 0, 0, 'a', 0, 0, 0, 2, 0, 0, 0, 0, 0}));
    BinaryReader stringReader(strings, NativeByteOrder);
    stringReader >> names;
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u""}));
}

TEST(BinaryReader, DamagedSequenceCountsNeverReserveMoreThanTheInputCanFill) {
    // The count claims 4294967295 elements, but only 13 bytes follow: one triple of 12 bytes and a
    // single byte of the next.
    const std::string damaged = bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    {
        AllocationLog log;
        MemoryInputStream in(damaged.data(), static_cast<std::int64_t>(damaged.size()));
        BinaryReader reader(in, NativeByteOrder);
        std::vector<PlainTriple, LoggingAllocator<PlainTriple>> elements{LoggingAllocator<PlainTriple>(&log)};
        reader >> elements;
        EXPECT_EQ(elements.size(), 2u);  // one complete element and the partial one
        // Two triples are 24 bytes, just what the remaining input can begin to fill. Trusting the
        // count would have asked for about 48 GiB.
        EXPECT_LE(log.largestBytes, 2 * sizeof(PlainTriple));
    }
    {
        AllocationLog log;
        std::istringstream in(damaged);
        BinaryReader reader(in, NativeByteOrder);
        std::vector<SlowTriple, LoggingAllocator<SlowTriple>> elements{LoggingAllocator<SlowTriple>(&log)};
        reader >> elements;
        EXPECT_EQ(elements.size(), 2u);
        EXPECT_LE(log.largestBytes, 2 * sizeof(SlowTriple));
    }
    {  // a stream that cannot tell what is left: memory follows the bytes that arrive
        AllocationLog log;
        TrickleBuffer buffer(damaged);
        std::istream in(&buffer);
        BinaryReader reader(in, NativeByteOrder);
        // The 13 bytes hold three whole numbers and one byte of a fourth, hence four elements.
        std::vector<std::uint32_t, LoggingAllocator<std::uint32_t>> elements{
            LoggingAllocator<std::uint32_t>(&log)};
        reader >> elements;
        EXPECT_EQ(elements.size(), 4u);
        // The bound is looser than in the blocks above, because this stream cannot say how much is
        // left to size the vector by.
        EXPECT_LE(log.largestBytes, 64u * 1024u);
        std::string text;
        // The count is 0x7FFFFFFF with three bytes behind it. The text still ends at the zero byte
        // and keeps what arrived.
        TrickleBuffer stringBuffer(bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 0}));
        std::istream stringStream(&stringBuffer);
        BinaryReader stringReader(stringStream, NativeByteOrder);
        stringReader >> text;
        EXPECT_EQ(text, "ab");
        EXPECT_LE(text.capacity(), 64u * 1024u);
    }
}

TEST(BinaryReader, LargeSequencesCrossChunkBoundaries) {
    std::vector<std::uint32_t> expected(50000);
    // 50 C3 00 00 is 50000 in little-endian order. The elements add 200,000 bytes, more than the
    // 64 KiB limit used in the test above.
    std::string input = bytes({0x50, 0xC3, 0, 0});
    for (std::uint32_t index = 0; index < expected.size(); ++index) {
        // Multiplying by an odd number modulo 2^32 gives each index a different value, so a chunk
        // that is skipped, repeated or shifted shows up in the comparison.
        expected[index] = index * 2654435761u;
        char encoded[4];
        std::memcpy(encoded, &expected[index], 4);
        input.append(encoded, 4);
    }
    MemoryInputStream in(input.data(), static_cast<std::int64_t>(input.size()));
    BinaryReader reader(in, NativeByteOrder);
    std::vector<std::uint32_t> values;
    reader >> values;
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(reader.good());
    EXPECT_EQ(reader.available(), 0);
}

// Big-endian bulk copies swap straight out of (and into) a stream buffer's own bytes where it holds
// them, and go through the stream where it does not: every kind of buffer, every unit size and every
// tail length must give what coding the elements one by one gives.
template <class T>
void checkBigEndianBulkCopies(std::size_t count) {
    SCOPED_TRACE(std::to_string(sizeof(T)) + "-byte units, " + std::to_string(count) + " elements");
    std::vector<T> values(count);
    for (std::size_t index = 0; index < count; ++index) {
        // The cast keeps the low bytes: the first element is 0x0708 in two bytes and 0x05060708 in
        // four. Its bytes all differ, so a wrong swap cannot go unnoticed.
        values[index] = static_cast<T>(0x0102030405060708ull * (index + 1));
    }
    std::ostringstream oneByOne;
    BinaryWriter elementWriter(oneByOne, BigEndianByteOrder);
    // Writing a vector puts a four-byte count first, so the reference has to do the same by hand.
    elementWriter << static_cast<std::uint32_t>(count);
    for (const T value : values) elementWriter << value;
    const std::string expected = oneByOne.str();

    std::ostringstream growing;
    BinaryWriter growingWriter(growing, BigEndianByteOrder);
    growingWriter << values;
    EXPECT_EQ(growing.str(), expected);
    // The second block is three bytes too small. The writer must then fail, yet fill all the room
    // there is, even if that ends inside an element. For one two-byte element the total is 6
    // bytes, so a room of 3 cuts the count itself.
    for (const std::size_t room : {expected.size(), expected.size() - 3}) {
        std::string block(room, '\0');
        MemoryOutputStream out(block.data(), static_cast<std::int64_t>(block.size()));
        BinaryWriter writer(out, BigEndianByteOrder);
        writer << values;
        EXPECT_EQ(writer.fail(), room < expected.size()) << room;
        EXPECT_EQ(block, expected.substr(0, room)) << room;
    }

    MemoryInputStream memory(expected.data(), static_cast<std::int64_t>(expected.size()));
    std::istringstream text(expected);
    // Pieces of three bytes do not line up with units of 2, 4 or 8, so units get split between two
    // pieces.
    TrickleBuffer trickleBuffer(expected);
    std::istream trickle(&trickleBuffer);
    for (std::istream* in :
         {static_cast<std::istream*>(&memory), static_cast<std::istream*>(&text), &trickle}) {
        BinaryReader reader(*in, BigEndianByteOrder);
        std::vector<T> read;
        reader >> read;
        EXPECT_TRUE(reader.good());
        EXPECT_EQ(read, values);
    }
    // Without its last byte the final element is incomplete but still added. Its value is not
    // compared; those before it must be intact.
    std::istringstream cut(expected.substr(0, expected.size() - 1));
    BinaryReader cutReader(cut, BigEndianByteOrder);
    std::vector<T> read;
    cutReader >> read;
    EXPECT_TRUE(cutReader.fail());
    // An ASSERT, because the iterators below step back from the end and need at least one element.
    // For the same reason count must not be 0.
    ASSERT_EQ(read.size(), count);  // the last one incomplete
    EXPECT_EQ(std::vector<T>(read.begin(), read.end() - 1), std::vector<T>(values.begin(), values.end() - 1));
}

TEST(BinaryReader, BigEndianBulkCopiesMatchOneByOneCodingThroughEveryBuffer) {
    // An odd count leaves a tail after blocks of any power of two above one, so 1, 7 and 33
    // exercise the remainder. 5000 elements of eight bytes make 40,000 bytes.
    for (const std::size_t count : {1u, 7u, 33u, 5000u}) {
        checkBigEndianBulkCopies<std::uint16_t>(count);
        checkBigEndianBulkCopies<std::uint32_t>(count);
        checkBigEndianBulkCopies<std::uint64_t>(count);
    }
}

TEST(BinaryReader, CountedMapsKeepTheLaterValueOfARepeatedKey) {
    // Three entries: k = 1, j = 2 and k = 3, each key counted as 4 bytes with its zero unit. The
    // map ends with k = 3, and the entry already present under another key stays.
    const std::string input = bytes({3,   0, 0, 0, 4, 0, 0, 0, 'k', 0, 0, 0, 1,   0, 0, 0, 4, 0, 0, 0,
                                     'j', 0, 0, 0, 2, 0, 0, 0, 4,   0, 0, 0, 'k', 0, 0, 0, 3, 0, 0, 0});
    std::istringstream in(input);
    BinaryReader reader(in, NativeByteOrder);
    std::map<std::u16string, std::uint32_t> entries = {{u"old", 9}};
    reader >> entries;
    EXPECT_TRUE(reader.good());
    EXPECT_EQ(entries, (std::map<std::u16string, std::uint32_t>{{u"old", 9}, {u"j", 2}, {u"k", 3}}));

    // The count takes 4 bytes and the first entry 12, so the last two of the 18 bytes belong to
    // the length of the second key. That key therefore stays empty and makes up the second entry
    // of the map.
    std::istringstream cut(input.substr(0, 18));  // count, first entry, then half a key
    BinaryReader cutReader(cut, NativeByteOrder);
    std::map<std::u16string, std::uint32_t> partial;
    cutReader >> partial;
    EXPECT_TRUE(cutReader.fail());
    EXPECT_EQ(partial.count(u"k"), 1u);
    EXPECT_EQ(partial.at(u"k"), 1u);
    EXPECT_EQ(partial.size(), 2u);  // the entry whose read failed is stored too
}

TEST(BinaryReader, ExposesTheStreamStateAndExceptions) {
    std::istringstream in(bytes({1, 2}));
    BinaryReader reader(in, NativeByteOrder);
    EXPECT_EQ(reader.available(), 2);
    std::uint32_t value = 0;
    // Four bytes are wanted and two are there. Running out of input sets eof and fail, but not
    // bad, which stands for a broken stream.
    reader >> value;
    EXPECT_TRUE(reader.eof());
    EXPECT_TRUE(reader.fail());
    EXPECT_FALSE(reader.bad());
    EXPECT_FALSE(reader.good());

    std::istringstream throwing(bytes({1}));
    BinaryReader throwingReader(throwing, NativeByteOrder);
    // A short read sets failbit as well as eofbit, so asking for failbit alone is enough to make
    // it throw.
    throwingReader.setExceptions(std::ios_base::failbit);
    EXPECT_THROW(throwingReader >> value, std::ios_base::failure);
}

// A reader class of its own with a version-dependent record, as the record codecs derive them.
struct VersionedRecord {
    std::int32_t always = 0;
    // The default of -1 occurs nowhere in the input, so it shows that the field was left unread.
    std::int32_t fromVersionTwo = -1;
};

class VersionedReader : public BinaryReader {
  public:
    VersionedReader(std::istream& in, int readerVersion)
        : BinaryReader(in, NativeByteOrder), version(readerVersion) {}
    using BinaryReader::operator>>;
    // Declaring this operator would hide the inherited ones, which the using declaration brings
    // back for the plain numbers read here. It returns the derived type, so a chain of reads stays
    // with this reader.
    VersionedReader& operator>>(VersionedRecord& record) {
        *this >> record.always;
        if (version >= 2) {
            *this >> record.fromVersionTwo;
        }
        return *this;
    }
    int version;
};

TEST(BinaryReader, SequencesOfRecordsUseTheDerivedReadersOwnOperators) {
    std::istringstream in(bytes({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
    VersionedReader reader(in, 2);
    std::vector<VersionedRecord> records;
    // Each element must go through the derived operator, which takes two numbers per record in
    // version 2. The second record thus gets 3 and 4.
    reader >> records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].always, 3);
    EXPECT_EQ(records[1].fromVersionTwo, 4);

    // In version 1 a record is a single number, so the same count of 2 needs only eight bytes, and
    // the second record gets 2 while its other field keeps -1.
    std::istringstream older(bytes({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
    VersionedReader versionOne(older, 1);
    std::vector<VersionedRecord> oldRecords;
    versionOne >> oldRecords;
    ASSERT_EQ(oldRecords.size(), 2u);
    EXPECT_EQ(oldRecords[1].always, 2);
    EXPECT_EQ(oldRecords[1].fromVersionTwo, -1);
}

}  // namespace
}  // namespace vrk
