#ifndef VRK_FORMAT_BINARYREADER_H
#define VRK_FORMAT_BINARYREADER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vrk/format/StreamByteOrder.h"

namespace vrk {

/// Reads the primitive values of the scene and task files from a byte stream, in the byte order chosen
/// at construction (or adopted later by `readBOM`).
///
/// The reader borrows its stream: the caller opens, positions and closes it and keeps it alive while
/// the reader is used. Nothing is buffered here; every value is taken straight from the stream.
///
/// Failure: the reader raises nothing of its own. A short read sets the stream's end-of-file and
/// failure flags and leaves the value being read unspecified (string counts that cannot be read count
/// as 0). Test `good()`/`eof()`/`fail()` after reading, or make the stream throw with `setExceptions`.
///
/// Damaged input: every count taken from the stream (string byte counts, sequence element counts) is
/// bounded by what the stream can still deliver before memory is reserved, so a damaged count never
/// asks for more memory than the input could fill. For streams that can tell how much is left
/// (memory streams, string streams, files) the bound is exact; for others memory grows only as the
/// bytes actually arrive.
///
/// Encodings (no padding between values): 8-bit values as the byte; 16/32/64-bit integers, 16-bit
/// characters and IEEE 754 floats in the stream's order; a byte string as a 32-bit count n (length + 1)
/// followed by n bytes, the last a zero; a wide string as a 32-bit count n (2 × units + 2) followed by
/// the 16-bit units and a zero unit; a counted sequence as a 32-bit element count followed by the
/// elements; a counted map as a 32-bit entry count followed by (key, value) pairs.
///
/// Record types extend the reader by providing `operator>>` for themselves, either as a free function
/// `BinaryReader& operator>>(BinaryReader&, Record&)` found by argument-dependent lookup, or as a member
/// of a class derived from `BinaryReader` (a derived class that declares `operator>>` members should
/// add `using BinaryReader::operator>>;`). The counted-sequence and map readers below call the element
/// reader on the reader's own (possibly derived) type.
class BinaryReader {
  public:
    /// Binds `input`; big-endian order is in force exactly when `order` is `BigEndianByteOrder`.
    explicit BinaryReader(std::istream& input, StreamByteOrder order = NativeByteOrder);
    /// The copy reads the same stream in the same byte order.
    BinaryReader(const BinaryReader& other) = default;
    BinaryReader& operator=(const BinaryReader&) = delete;
    virtual ~BinaryReader();

    /// The bound stream.
    std::istream& stream() const { return input_; }
    /// `BigEndianByteOrder` while big-endian order is in force, otherwise `LittleEndianByteOrder`.
    StreamByteOrder byteOrder() const { return swapBytes_ ? BigEndianByteOrder : LittleEndianByteOrder; }

    /// Reads a two-byte mark: FF FE puts little-endian order in force; anything else (FE FF, any other
    /// pair, or a short read) puts big-endian order in force.
    void readBOM();

    /// Reads exactly `count` bytes into `buffer` (which must hold that many); no count, no terminator.
    BinaryReader& readRaw(char* buffer, std::streamsize count);
    /// Empties `value`, then reads up to `count` bytes into it, stopping at the first failed read; the
    /// string ends up holding exactly the bytes that were delivered.
    BinaryReader& readRaw(std::size_t count, std::string& value);

    /// Bytes the stream's buffer reports as readable without blocking (for a memory stream, the bytes
    /// left); -1 when it knows that nothing is left.
    std::streamsize available() const;
    bool eof() const { return input_.eof(); }
    /// True when the stream has no flag set.
    bool good() const { return input_.good(); }
    /// True when the stream's failure or bad flag is set.
    bool fail() const { return input_.fail(); }
    bool bad() const { return input_.bad(); }
    /// Sets the stream's exception mask (which of eofbit, failbit, badbit make it throw).
    void setExceptions(std::ios_base::iostate mask) { input_.exceptions(mask); }

    BinaryReader& operator>>(bool& value);
    BinaryReader& operator>>(char& value);
    BinaryReader& operator>>(signed char& value);
    BinaryReader& operator>>(unsigned char& value);
    BinaryReader& operator>>(std::int16_t& value);
    BinaryReader& operator>>(std::uint16_t& value);
    BinaryReader& operator>>(char16_t& value);
    BinaryReader& operator>>(std::int32_t& value);
    BinaryReader& operator>>(std::uint32_t& value);
    BinaryReader& operator>>(std::int64_t& value);
    BinaryReader& operator>>(std::uint64_t& value);
    BinaryReader& operator>>(float& value);
    BinaryReader& operator>>(double& value);
    /// Byte string: the target receives the bytes before the first zero byte among the n bytes read.
    BinaryReader& operator>>(std::string& value);
    /// Wide string: the target receives the units before the first zero unit among the n / 2 units
    /// read (an odd last byte is consumed and ignored).
    BinaryReader& operator>>(std::u16string& value);

    /// The number of items, of at least `bytesPerItem` encoded bytes each, that it is safe to reserve
    /// room for when the stream announces `count` of them: `count` when the stream can deliver that
    /// much, fewer when it is known to hold less, and no more than a small fixed amount (64 KiB worth)
    /// when the stream cannot tell. Used before every reservation driven by a count from the stream.
    std::uint64_t boundedCount(std::uint64_t count, std::uint64_t bytesPerItem = 1) const;

    /// Reads up to `byteCount` bytes of plain elements into `destination`, reversing every
    /// `unitSize`-byte unit when big-endian order is in force. Returns the number of bytes delivered;
    /// fewer than `byteCount` means the stream ran short (its flags say so).
    std::size_t readPlainUnits(void* destination, std::size_t byteCount, std::size_t unitSize);

  private:
    template <class T>
    BinaryReader& readFixed(T& value);
    std::uint32_t readStringCount();
    /// Takes up to `byteCount` bytes, whole units only, straight from the bytes the stream buffer holds,
    /// byte-reversing each unit; returns the bytes taken.
    std::size_t takeBufferedUnits(unsigned char* destination, std::size_t byteCount, std::size_t unitSize);

    std::istream& input_;
    bool swapBytes_;
};

namespace detail {

template <class Reader>
using EnableForReader = std::enable_if_t<std::is_base_of<BinaryReader, Reader>::value>;

/// Growth step of the bulk sequence reader: small enough to stay in the nearest cache between the default
/// values written by resize and the bytes read over them, large enough that per-read costs vanish.
constexpr std::size_t kPlainSequenceChunkBytes = 16 * 1024;

template <class Reader, class T, class Allocator>
void readPlainSequence(Reader& reader, std::vector<T, Allocator>& elements, std::uint32_t count) {
    static_assert(std::is_trivially_copyable<T>::value, "plain binary elements must be trivially copyable");
    static_assert(std::is_default_constructible<T>::value,
                  "plain binary elements must be default constructible");
    static_assert(sizeof(T) % PlainBinaryElement<T>::unitSize == 0, "plain element size must be whole units");
    constexpr std::size_t chunkElements =
        kPlainSequenceChunkBytes / sizeof(T) > 0 ? kPlainSequenceChunkBytes / sizeof(T) : 1;

    const std::size_t unitSize = PlainBinaryElement<T>::unitSize;
    elements.reserve(elements.size() + reader.boundedCount(count, sizeof(T)));
    std::uint64_t left = count;
    while (left > 0) {
        // Grow by at most one cache-sized chunk, and by no more than the stream can fill (plus the
        // element that will fail), then read the stream's bytes straight into the new elements (the
        // stream buffer copies them in one go): the default values written by resize are overwritten
        // while still in cache.
        const std::size_t wanted = left < chunkElements ? static_cast<std::size_t>(left) : chunkElements;
        const std::size_t room = static_cast<std::size_t>(
            std::min<std::uint64_t>(wanted, reader.boundedCount(wanted, sizeof(T)) + 1));
        const std::size_t start = elements.size();
        elements.resize(start + room);
        const std::size_t delivered =
            reader.readPlainUnits(elements.data() + start, room * sizeof(T), unitSize);
        if (delivered < room * sizeof(T)) {
            // The element whose read failed is still appended, holding whatever bytes arrived.
            elements.resize(start + delivered / sizeof(T) + 1);
            return;
        }
        left -= room;
    }
}

template <class Reader, class T, class Allocator>
void readElementSequence(Reader& reader, std::vector<T, Allocator>& elements, std::uint32_t count) {
    // Reserve no more memory than the stream holds bytes, whatever the elements' encoded size; beyond
    // that the vector grows only as elements actually arrive.
    elements.reserve(elements.size() + reader.boundedCount(count, sizeof(T)));
    for (std::uint32_t index = 0; index < count; ++index) {
        T element{};
        reader >> element;
        elements.push_back(std::move(element));
        if (!reader.good()) {
            return;
        }
    }
}

}  // namespace detail

/// Counted sequence: reads a 32-bit element count, then that many elements, each with the element
/// type's own reader, appending them to `elements` (which is not emptied first).
/// - If the count cannot be read, `elements` is unchanged.
/// - Reading stops as soon as the stream is not good; the element whose read failed is still appended,
///   so a stream that ends after k complete elements leaves k + 1 new elements, the last unspecified.
/// - Elements declared plain by `PlainBinaryElement` are copied in bulk with the same results.
template <class Reader, class T, class Allocator, class = detail::EnableForReader<Reader>>
Reader& operator>>(Reader& reader, std::vector<T, Allocator>& elements) {
    std::uint32_t count = 0;
    static_cast<BinaryReader&>(reader) >> count;
    if (!reader.good()) {
        return reader;
    }
    if constexpr (PlainBinaryElement<T>::unitSize != 0) {
        detail::readPlainSequence(reader, elements, count);
    } else {
        detail::readElementSequence(reader, elements, count);
    }
    return reader;
}

/// Counted map: reads a 32-bit entry count, then per entry a key and a value (for the files: a wide
/// string key and a 32-bit unsigned value), setting the entry for each key so that a later duplicate
/// wins. The map is not emptied first. Reading stops as soon as the stream is not good after storing
/// an entry (the entry whose read failed is stored, with unspecified contents).
template <class Reader, class Key, class Value, class Compare, class Allocator,
          class = detail::EnableForReader<Reader>>
Reader& operator>>(Reader& reader, std::map<Key, Value, Compare, Allocator>& entries) {
    std::uint32_t count = 0;
    static_cast<BinaryReader&>(reader) >> count;
    if (!reader.good()) {
        return reader;
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        Key key{};
        Value value{};
        reader >> key;
        reader >> value;
        entries[std::move(key)] = std::move(value);
        if (!reader.good()) {
            break;
        }
    }
    return reader;
}

}  // namespace vrk

#endif  // VRK_FORMAT_BINARYREADER_H
