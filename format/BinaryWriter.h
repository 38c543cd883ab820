#ifndef VRK_FORMAT_BINARYWRITER_H
#define VRK_FORMAT_BINARYWRITER_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "vrk/format/StreamByteOrder.h"

namespace vrk {

/// Writes the primitive values of the scene and task files to a byte stream, in the byte order
/// chosen at construction. The encodings are those `BinaryReader` reads (see there).
///
/// The writer borrows its stream: the caller opens, positions, flushes and closes it and keeps it
/// alive while the writer is used. Nothing is buffered here; every value goes straight to the stream.
///
/// Failure: the writer raises nothing of its own; a failed write only sets the stream's flags (test
/// `good()`/`fail()`/`bad()` afterwards). A string or sequence too long for its 32-bit count (4 294 967 295
/// bytes or elements or more) is not written at all: the stream's failure flag is set instead, so the
/// output never carries a wrapped count.
///
/// Record types extend the writer by providing `operator<<` for themselves, either as a free function
/// `BinaryWriter& operator<<(BinaryWriter&, const Record&)` found by argument-dependent lookup, or as a
/// member of a class derived from `BinaryWriter` (which should add `using BinaryWriter::operator<<;`).
class BinaryWriter {
  public:
    /// Binds `output`; big-endian order is in force exactly when `order` is `BigEndianByteOrder`.
    explicit BinaryWriter(std::ostream& output, StreamByteOrder order = NativeByteOrder);
    /// The copy writes to the same stream in the same byte order.
    BinaryWriter(const BinaryWriter& other) = default;
    BinaryWriter& operator=(const BinaryWriter&) = delete;
    virtual ~BinaryWriter();

    /// The bound stream.
    std::ostream& stream() const { return output_; }
    /// `BigEndianByteOrder` while big-endian order is in force, otherwise `LittleEndianByteOrder`.
    StreamByteOrder byteOrder() const { return swapBytes_ ? BigEndianByteOrder : LittleEndianByteOrder; }

    /// Writes the 16-bit mark 0xFEFF in the writer's order: FF FE little-endian, FE FF big-endian.
    void writeBOM();
    /// Writes the string's bytes: no count, no terminator.
    BinaryWriter& writeRaw(const std::string& value);
    /// Writes `count` bytes from `buffer`.
    BinaryWriter& writeRaw(const char* buffer, std::streamsize count);
    /// Flushes the stream.
    void flush() { output_.flush(); }
    bool good() const { return output_.good(); }
    bool fail() const { return output_.fail(); }
    bool bad() const { return output_.bad(); }

    BinaryWriter& operator<<(bool value);
    BinaryWriter& operator<<(char value);
    BinaryWriter& operator<<(signed char value);
    BinaryWriter& operator<<(unsigned char value);
    BinaryWriter& operator<<(std::int16_t value);
    BinaryWriter& operator<<(std::uint16_t value);
    BinaryWriter& operator<<(char16_t value);
    BinaryWriter& operator<<(std::int32_t value);
    BinaryWriter& operator<<(std::uint32_t value);
    BinaryWriter& operator<<(std::int64_t value);
    BinaryWriter& operator<<(std::uint64_t value);
    BinaryWriter& operator<<(float value);
    BinaryWriter& operator<<(double value);
    /// Byte string: count (length + 1), the bytes (embedded zero bytes included), one zero byte.
    BinaryWriter& operator<<(const std::string& value);
    /// Zero-terminated narrow text, written as the byte string of the characters before the terminator
    /// (a null pointer is written as the empty string).
    BinaryWriter& operator<<(const char* value);
    /// Wide string: count (2 × units + 2), each unit in the writer's order, one zero unit.
    BinaryWriter& operator<<(const std::u16string& value);
    /// Zero-terminated wide text, written as the wide string of the units before the terminator (a null
    /// pointer is written as the empty string).
    BinaryWriter& operator<<(const char16_t* value);

    /// Writes a 32-bit element count, or sets the stream's failure flag and returns false when `count`
    /// does not fit in 32 bits. Used by the counted-sequence writer.
    bool writeCount(std::size_t count);
    /// Writes `byteCount` bytes of plain elements from `source`, reversing every `unitSize`-byte unit
    /// when big-endian order is in force.
    void writePlainUnits(const void* source, std::size_t byteCount, std::size_t unitSize);

  private:
    template <class T>
    BinaryWriter& writeFixed(T value);
    BinaryWriter& writeByteString(const char* data, std::size_t length);
    BinaryWriter& writeWideString(const char16_t* data, std::size_t length);
    /// Puts up to `byteCount` bytes, whole units only, byte-reversed straight into the stream buffer's
    /// free room; returns the bytes put.
    std::size_t putUnitsIntoBuffer(const unsigned char* source, std::size_t byteCount, std::size_t unitSize);

    std::ostream& output_;
    bool swapBytes_;
};

/// Counted sequence: the number of elements as a 32-bit value, then each element with its own writer
/// (elements declared plain by `PlainBinaryElement` are copied in bulk), with no check of the stream
/// between elements.
template <class Writer, class T, class Allocator,
          class = std::enable_if_t<std::is_base_of<BinaryWriter, Writer>::value>>
Writer& operator<<(Writer& writer, const std::vector<T, Allocator>& elements) {
    if (!static_cast<BinaryWriter&>(writer).writeCount(elements.size())) {
        return writer;
    }
    if constexpr (PlainBinaryElement<T>::unitSize != 0) {
        static_assert(std::is_trivially_copyable<T>::value,
                      "plain binary elements must be trivially copyable");
        writer.writePlainUnits(elements.data(), elements.size() * sizeof(T), PlainBinaryElement<T>::unitSize);
    } else {
        for (const T& element : elements) {
            writer << element;
        }
    }
    return writer;
}

}  // namespace vrk

#endif  // VRK_FORMAT_BINARYWRITER_H
