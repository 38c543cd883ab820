/*
 * Turns scalars, strings and blocks of plain elements into bytes on a borrowed output stream.
 * Scalars go through `writeFixed`, which copies the value's bytes and reverses them when
 * `swapBytes_` is set. Strings first pass their length to `writeCount`, and a refused count leaves
 * the stream failed with nothing of the string written. Blocks take `writePlainUnits`, which
 * either hands the bytes to the stream unchanged or swaps them on the way, directly into the
 * stream buffer where there is room. The stream's own flags are the only error state.
 */
#include "vrk/format/BinaryWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vrk {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the writer assumes a little-endian machine: only big-endian streams swap bytes");

namespace {

constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// The free room of a stream buffer (its put area). Its accessors are protected members of
// std::streambuf, reachable through pointers to members named in a derived class.
struct PutArea : std::streambuf {
    // `&PutArea::pptr` passes the access check because it is named through the derived class, yet
    // its type is a pointer to a member of `std::streambuf`, so it can be applied to a buffer that
    // is not a `PutArea`.
    static char* next(std::streambuf& buffer) { return (buffer.*&PutArea::pptr)(); }
    static char* end(std::streambuf& buffer) { return (buffer.*&PutArea::epptr)(); }
    static void advance(std::streambuf& buffer, int count) { (buffer.*&PutArea::pbump)(count); }
};

// What `pbump` can move at once.
constexpr std::size_t kMostBytesPlacedAtOnce = 1u << 30;

}  // namespace

BinaryWriter::BinaryWriter(std::ostream& output, StreamByteOrder order)
    : output_(output), swapBytes_(order == BigEndianByteOrder) {}

BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::writeBOM() { writeFixed(static_cast<std::uint16_t>(0xFEFF)); }

BinaryWriter& BinaryWriter::writeRaw(const std::string& value) {
    return writeRaw(value.data(), static_cast<std::streamsize>(value.size()));
}

BinaryWriter& BinaryWriter::writeRaw(const char* buffer, std::streamsize count) {
    output_.write(buffer, count);
    return *this;
}

// Copying through `memcpy` keeps the exact bit pattern, floating-point values included. The 32-bit
// value 1 has the bytes 01 00 00 00 and goes out as 00 00 00 01 when swapping.
template <class T>
BinaryWriter& BinaryWriter::writeFixed(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (swapBytes_) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    output_.write(reinterpret_cast<const char*>(bytes), sizeof(T));
    return *this;
}

BinaryWriter& BinaryWriter::operator<<(bool value) {
    // Converted to a byte first, so the output does not depend on `sizeof(bool)`.
    return writeFixed(static_cast<unsigned char>(value ? 1 : 0));
}
BinaryWriter& BinaryWriter::operator<<(char value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(signed char value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(unsigned char value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::int16_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::uint16_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(char16_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::int32_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::uint32_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::int64_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(std::uint64_t value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(float value) { return writeFixed(value); }
BinaryWriter& BinaryWriter::operator<<(double value) { return writeFixed(value); }

BinaryWriter& BinaryWriter::operator<<(const std::string& value) {
    return writeByteString(value.data(), value.size());
}

BinaryWriter& BinaryWriter::operator<<(const char* value) {
    return writeByteString(value, value != nullptr ? std::char_traits<char>::length(value) : 0);
}

BinaryWriter& BinaryWriter::operator<<(const std::u16string& value) {
    return writeWideString(value.data(), value.size());
}

BinaryWriter& BinaryWriter::operator<<(const char16_t* value) {
    return writeWideString(value, value != nullptr ? std::char_traits<char16_t>::length(value) : 0);
}

BinaryWriter& BinaryWriter::writeByteString(const char* data, std::size_t length) {
    // The count includes the terminator: "ab" is written as 3, two bytes and a zero, and an empty
    // string as 1 and a zero.
    if (!writeCount(length + 1)) {
        return *this;
    }
    output_.write(data, static_cast<std::streamsize>(length));
    output_.put('\0');
    return *this;
}

BinaryWriter& BinaryWriter::writeWideString(const char16_t* data, std::size_t length) {
    // The length is tested before it is doubled, so `2 * length + 2` cannot wrap where
    // `std::size_t` has 32 bits. The longest accepted length, 2147483646 units, gives the count
    // 4294967294.
    if (length >= kMaxCount / 2 || !writeCount(2 * length + 2)) {
        output_.setstate(std::ios_base::failbit);
        return *this;
    }
    writePlainUnits(data, 2 * length, 2);
    return writeFixed(char16_t{0});
}

bool BinaryWriter::writeCount(std::size_t count) {
    if (count > kMaxCount) {
        output_.setstate(std::ios_base::failbit);
        return false;
    }
    // The cast loses nothing after the test above. Once that test has set the failure flag, later
    // writes through the stream put nothing out until the flags are cleared.
    writeFixed(static_cast<std::uint32_t>(count));
    return true;
}

// Big-endian units are swapped straight into the stream buffer's free room where it has some (one pass
// over the bytes, as a plain write takes); otherwise a chunk at a time through the stream, which makes
// room and sets its flags.
void BinaryWriter::writePlainUnits(const void* source, std::size_t byteCount, std::size_t unitSize) {
    const auto* bytes = static_cast<const unsigned char*>(source);
    if (!swapBytes_ || unitSize < 2) {
        output_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(byteCount));
        return;
    }
    std::array<unsigned char, detail::kBinaryChunkBytes> chunk;
    // Rounded down to whole units, so no unit is split between two chunks and reversed in halves.
    const std::size_t chunkBytes = chunk.size() - chunk.size() % unitSize;
    std::size_t offset = 0;
    // `good()` is tested on each pass because placing bytes directly in the buffer bypasses the
    // stream's own check; without it, a failed stream would still receive data.
    while (offset < byteCount && output_.good()) {
        const std::size_t placed = putUnitsIntoBuffer(bytes + offset, byteCount - offset, unitSize);
        offset += placed;
        // After a direct placement the buffer is tried again. Only when not even one unit fits
        // does a chunk go through the stream, which empties or grows the buffer, so the next pass
        // may place directly again.
        if (placed > 0 || offset == byteCount) continue;
        const std::size_t length = std::min(chunkBytes, byteCount - offset);
        copyReversingUnitBytes(chunk.data(), bytes + offset, length, unitSize);
        output_.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(length));
        offset += length;
    }
}

std::size_t BinaryWriter::putUnitsIntoBuffer(const unsigned char* source, std::size_t byteCount,
                                             std::size_t unitSize) {
    std::streambuf* buffer = output_.rdbuf();
    if (buffer == nullptr) return 0;
    char* next = PutArea::next(*buffer);
    const std::size_t room = static_cast<std::size_t>(PutArea::end(*buffer) - next);
    std::size_t placed = std::min({room, byteCount, kMostBytesPlacedAtOnce});
    // Only whole units are placed: with 7 bytes of room and 4-byte units, 4 bytes go in and the
    // last 3 stay free for the chunk path. Room for less than one unit gives 0.
    placed -= placed % unitSize;
    copyReversingUnitBytes(reinterpret_cast<unsigned char*>(next), source, placed, unitSize);
    // The bytes become part of the output only here; until the pointer moves, the buffer regards
    // that room as free.
    PutArea::advance(*buffer, static_cast<int>(placed));
    return placed;
}

}  // namespace vrk
