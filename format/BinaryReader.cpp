/*
 * Turns stream bytes into numbers, strings and blocks of elements, reversing each unit's bytes
 * when swapBytes_ is set. Single values go through readFixed; strings take a count from
 * readStringCount, then loop over chunks; wide strings and bulk elements go through
 * readPlainUnits, which lifts units out of the stream buffer where it can. boundedCount limits
 * reservations to what the stream can still deliver. Errors stay in the stream's flags, so the
 * loops stop on short deliveries, and readBOM has to run before the multi-byte values whose order
 * it decides.
 */
#include "vrk/format/BinaryReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace vrk {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the reader assumes a little-endian machine: only big-endian streams swap bytes");

namespace {

// A reservation the reader allows itself when the stream cannot tell how much is left; beyond it,
// memory grows only as bytes actually arrive.
constexpr std::uint64_t kUnknownStreamReserveBytes = 64 * 1024;

// Bytes between the get position and the end of a seekable stream buffer; -1 when it cannot seek.
std::int64_t bytesToEnd(std::streambuf& buffer) {
    const std::streampos current = buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (current == std::streampos(-1)) {
        return -1;
    }
    const std::streampos end = buffer.pubseekoff(0, std::ios_base::end, std::ios_base::in);
    // Measuring moves the real read position, so it is put back before the end seek's result is
    // tested; returning first would leave the next read in the wrong place. At position 100 of 150
    // bytes the result is 50.
    buffer.pubseekpos(current, std::ios_base::in);
    if (end == std::streampos(-1)) {
        return -1;
    }
    return end > current ? static_cast<std::int64_t>(end - current) : 0;
}

// The bytes a stream buffer holds ready to be read (its get area). Its accessors are protected members
// of std::streambuf, reachable through pointers to members named in a derived class.
struct GetArea : std::streambuf {
    // gptr is declared in std::streambuf, so this member pointer has the base class's type and
    // applies to a buffer of any kind; no GetArea object is needed.
    static const char* next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
    static const char* end(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
    static void consume(std::streambuf& buffer, int count) { (buffer.*&GetArea::gbump)(count); }
};

// What `gbump` can move at once.
constexpr std::size_t kMostBytesTakenAtOnce = 1u << 30;

}  // namespace

BinaryReader::BinaryReader(std::istream& input, StreamByteOrder order)
    : input_(input), swapBytes_(order == BigEndianByteOrder) {}

BinaryReader::~BinaryReader() = default;

void BinaryReader::readBOM() {
    // The mark is compared as raw bytes, whatever order is in force; the change affects later
    // reads only.
    unsigned char mark[2] = {0, 0};
    input_.read(reinterpret_cast<char*>(mark), 2);
    const bool littleEndianMark = input_.gcount() == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
    swapBytes_ = !littleEndianMark;
}

BinaryReader& BinaryReader::readRaw(char* buffer, std::streamsize count) {
    input_.read(buffer, count);
    return *this;
}

BinaryReader& BinaryReader::readRaw(std::size_t count, std::string& value) {
    value.clear();
    value.reserve(static_cast<std::size_t>(boundedCount(count)));
    std::array<char, detail::kBinaryChunkBytes> chunk;
    std::size_t left = count;
    while (left > 0 && input_.good()) {
        const std::size_t wanted = std::min(left, chunk.size());
        input_.read(chunk.data(), static_cast<std::streamsize>(wanted));
        // Appending gcount() rather than wanted keeps a short last chunk exact: asking for 10
        // bytes with 6 left gives a 6-byte string.
        value.append(chunk.data(), static_cast<std::size_t>(input_.gcount()));
        left -= wanted;
    }
    return *this;
}

std::streamsize BinaryReader::available() const {
    std::streambuf* buffer = input_.rdbuf();
    return buffer != nullptr ? buffer->in_avail() : 0;
}

// The body is visible only in this source file, so the overloads that instantiate it have to stay
// here too.
template <class T>
BinaryReader& BinaryReader::readFixed(T& value) {
    // Zero-filled so a short read leaves no indeterminate bytes: if only 12 (hex) arrives of a
    // big-endian 32-bit value, 12 00 00 00 is reversed and gives 0x12000000.
    unsigned char bytes[sizeof(T)] = {};
    input_.read(reinterpret_cast<char*>(bytes), sizeof(T));
    if (swapBytes_) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    std::memcpy(&value, bytes, sizeof(T));
    return *this;
}

BinaryReader& BinaryReader::operator>>(bool& value) {
    // Goes through a byte because a bool holding a bit pattern such as 2 would be undefined
    // behaviour; here 2 simply becomes true.
    unsigned char byte = 0;
    readFixed(byte);
    value = byte != 0;
    return *this;
}

BinaryReader& BinaryReader::operator>>(char& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(signed char& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(unsigned char& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::int16_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::uint16_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(char16_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::int32_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::uint32_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::int64_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(std::uint64_t& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(float& value) { return readFixed(value); }
BinaryReader& BinaryReader::operator>>(double& value) { return readFixed(value); }

std::uint32_t BinaryReader::readStringCount() {
    std::uint32_t count = 0;
    readFixed(count);
    // A count cut short may hold a partial, possibly huge number, so it is discarded and the
    // string loops do not run.
    return input_.fail() ? 0 : count;
}

BinaryReader& BinaryReader::operator>>(std::string& value) {
    const std::uint32_t count = readStringCount();
    value.clear();
    value.reserve(static_cast<std::size_t>(boundedCount(count)));
    // Read in chunks so that memory follows the bytes that actually arrive; keep consuming after the
    // first zero byte but stop collecting.
    std::array<char, detail::kBinaryChunkBytes> chunk;
    bool terminated = false;
    std::uint64_t left = count;
    while (left > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        input_.read(chunk.data(), static_cast<std::streamsize>(wanted));
        const std::size_t delivered = static_cast<std::size_t>(input_.gcount());
        if (!terminated) {
            const char* begin = chunk.data();
            const char* end = begin + delivered;
            const char* zero = std::find(begin, end, '\0');
            value.append(begin, zero);
            // For "abc" the count is 4 and the zero is found at index 3. With a count of 10, the
            // six bytes after it are still consumed, which leaves the stream at the start of the
            // next value.
            terminated = zero != end;
        }
        if (delivered < wanted) {
            break;
        }
        left -= wanted;
    }
    return *this;
}

BinaryReader& BinaryReader::operator>>(std::u16string& value) {
    const std::uint32_t count = readStringCount();
    value.clear();
    value.reserve(static_cast<std::size_t>(boundedCount(count / 2, 2)));
    std::array<unsigned char, detail::kBinaryChunkBytes> chunk;  // even size: units never straddle chunks
    bool terminated = false;
    std::uint64_t left = count;
    while (left > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        const std::size_t delivered = readPlainUnits(chunk.data(), wanted, 2);
        // The offset advances only while two bytes remain, so the unsigned subtraction cannot
        // wrap. A count of 7 gives three units and leaves the last byte unused.
        for (std::size_t offset = 0; !terminated && delivered - offset >= 2; offset += 2) {
            char16_t unit;
            std::memcpy(&unit, chunk.data() + offset, 2);
            terminated = unit == 0;
            if (!terminated) {
                value.push_back(unit);
            }
        }
        if (delivered < wanted) {
            break;
        }
        left -= wanted;
    }
    return *this;
}

std::uint64_t BinaryReader::boundedCount(std::uint64_t count, std::uint64_t bytesPerItem) const {
    if (count == 0) {
        return 0;
    }
    bytesPerItem = std::max<std::uint64_t>(bytesPerItem, 1);
    // A product that would overflow is held at the maximum, so a huge count cannot wrap to a small
    // size and pass the buffered test below.
    const std::uint64_t wantedBytes = count > std::numeric_limits<std::uint64_t>::max() / bytesPerItem
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : count * bytesPerItem;
    std::streambuf* buffer = input_.rdbuf();
    if (buffer == nullptr) {
        return 0;
    }
    // When the buffer already holds enough, the answer comes without any seeking. A negative value
    // means the buffer knows it is at the end, which counts as 0 bytes left.
    const std::streamsize buffered = buffer->in_avail();
    if (buffered > 0 && static_cast<std::uint64_t>(buffered) >= wantedBytes) {
        return count;
    }
    std::int64_t knownLeft = buffered < 0 ? 0 : bytesToEnd(*buffer);
    const std::uint64_t deliverable =
        knownLeft >= 0
            ? static_cast<std::uint64_t>(knownLeft)
            : std::max<std::uint64_t>(static_cast<std::uint64_t>(buffered), kUnknownStreamReserveBytes);
    // Division rounds down to whole items: 1000 two-byte items with 600 bytes left give 300. If
    // the length is unknown, the 65536-byte allowance gives at most 32768 such items, unless more
    // is already buffered.
    return std::min(count, deliverable / bytesPerItem);
}

// Big-endian units are swapped on their way out of the stream buffer where it holds them (one pass
// over the bytes, as a plain read takes); the rest comes through the stream, which refills its buffer
// and sets its flags at the end, a piece at a time, swapped right after it arrives.
std::size_t BinaryReader::readPlainUnits(void* destination, std::size_t byteCount, std::size_t unitSize) {
    auto* bytes = static_cast<unsigned char*>(destination);
    if (!swapBytes_ || unitSize < 2) {
        input_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(byteCount));
        return static_cast<std::size_t>(input_.gcount());
    }
    // Rounded down to whole units, so that a full piece ends on a unit boundary and no unit is
    // split between two reversals.
    const std::size_t pieceBytes = detail::kBinaryChunkBytes - detail::kBinaryChunkBytes % unitSize;
    std::size_t delivered = takeBufferedUnits(bytes, byteCount, unitSize);
    while (delivered < byteCount) {
        const std::size_t wanted = std::min(pieceBytes, byteCount - delivered);
        input_.read(reinterpret_cast<char*>(bytes + delivered), static_cast<std::streamsize>(wanted));
        const std::size_t arrived = static_cast<std::size_t>(input_.gcount());
        reverseUnitBytes(bytes + delivered, arrived, unitSize);
        delivered += arrived;
        if (arrived < wanted) break;
        // The read above may have refilled the stream buffer, so the direct path is tried again.
        // That read is also what gets past a unit split across two buffer fills, which the direct
        // path leaves alone.
        delivered += takeBufferedUnits(bytes + delivered, byteCount - delivered, unitSize);
    }
    return delivered;
}

std::size_t BinaryReader::takeBufferedUnits(unsigned char* destination, std::size_t byteCount,
                                            std::size_t unitSize) {
    std::streambuf* buffer = input_.rdbuf();
    // A stream with a flag set delivers nothing, as read() would; without this test, bytes still
    // buffered would be handed out after a failure.
    if (buffer == nullptr || !input_.good()) return 0;
    const char* next = GetArea::next(*buffer);
    const std::size_t ready = static_cast<std::size_t>(GetArea::end(*buffer) - next);
    std::size_t taken = std::min({ready, byteCount, kMostBytesTakenAtOnce});
    // An incomplete unit stays in the buffer: with 7 bytes ready and 4-byte units, 4 are taken and
    // 3 remain.
    taken -= taken % unitSize;
    copyReversingUnitBytes(destination, reinterpret_cast<const unsigned char*>(next), taken, unitSize);
    // Bypasses the stream, so gcount() and the flags do not change; callers must rely on the
    // returned size. The cap keeps the count within gbump's int argument.
    GetArea::consume(*buffer, static_cast<int>(taken));
    return taken;
}

}  // namespace vrk
