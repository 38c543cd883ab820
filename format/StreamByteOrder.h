#ifndef VRK_FORMAT_STREAMBYTEORDER_H
#define VRK_FORMAT_STREAMBYTEORDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrk {

/// Byte order of the values a `BinaryReader` reads or a `BinaryWriter` writes.
/// Only `BigEndianByteOrder` selects big-endian (most significant byte first); every other value,
/// `NativeByteOrder` included, selects little-endian, the order of the machines that write the files.
enum StreamByteOrder : std::int32_t {
    NativeByteOrder = 1,
    BigEndianByteOrder = 2,
    LittleEndianByteOrder = 3,
};

/// Layout description used by `PlainBinaryElement`: the type is a packed run of `UnitSize`-byte
/// units, each stored least significant byte first in little-endian order and reversed in big-endian.
template <std::size_t UnitSize>
struct PlainBinaryLayout {
    static constexpr std::size_t unitSize = UnitSize;
};

/// Tells the counted-sequence reader and writer whether a type's stream encoding is its memory image.
///
/// `unitSize` 0 (the default) means no: elements are read and written one by one through their own
/// `operator>>` / `operator<<`. A non-zero `unitSize` promises that the type is trivially copyable and
/// that its little-endian encoding is exactly its `sizeof(T)` bytes in memory order, made of units of
/// `unitSize` bytes (for big-endian streams each unit is byte-reversed). Such sequences are copied in
/// bulk. The fixed-width numbers opt in below; a record whose encoding is its fields in declaration
/// order with no padding opts in with, for example:
///
///     template <> struct PlainBinaryElement<FVector> : PlainBinaryLayout<4> {};
///
/// The specialisation must be visible wherever a sequence of the type is read or written (put it in the
/// record's header). `bool` is not plain: any non-zero byte reads as true.
template <class T>
struct PlainBinaryElement : PlainBinaryLayout<0> {};

template <>
struct PlainBinaryElement<char> : PlainBinaryLayout<1> {};
template <>
struct PlainBinaryElement<signed char> : PlainBinaryLayout<1> {};
template <>
struct PlainBinaryElement<unsigned char> : PlainBinaryLayout<1> {};
template <>
struct PlainBinaryElement<std::int16_t> : PlainBinaryLayout<2> {};
template <>
struct PlainBinaryElement<std::uint16_t> : PlainBinaryLayout<2> {};
template <>
struct PlainBinaryElement<char16_t> : PlainBinaryLayout<2> {};
template <>
struct PlainBinaryElement<std::int32_t> : PlainBinaryLayout<4> {};
template <>
struct PlainBinaryElement<std::uint32_t> : PlainBinaryLayout<4> {};
template <>
struct PlainBinaryElement<std::int64_t> : PlainBinaryLayout<8> {};
template <>
struct PlainBinaryElement<std::uint64_t> : PlainBinaryLayout<8> {};
template <>
struct PlainBinaryElement<float> : PlainBinaryLayout<4> {};
template <>
struct PlainBinaryElement<double> : PlainBinaryLayout<8> {};

namespace detail {

/// Scratch size for bulk copies: small enough for any thread's stack, large enough that per-call
/// costs vanish against the copying.
constexpr std::size_t kBinaryChunkBytes = 16 * 1024;

}  // namespace detail

/// Copies `byteCount` bytes from `source` to `destination`, reversing the bytes of every
/// `unitSize`-byte unit; `destination` may be `source` (in place) but must not overlap it otherwise.
/// A trailing incomplete unit is copied as it is; `unitSize` 0 or 1 copies unchanged. Units of 2, 4
/// and 8 bytes go through the widest vector instructions the processor has, near memory speed.
void copyReversingUnitBytes(unsigned char* destination, const unsigned char* source, std::size_t byteCount,
                            std::size_t unitSize);

/// Reverses the bytes of every `unitSize`-byte unit in `data[0, byteCount)` in place; a trailing
/// incomplete unit is left as it is. `unitSize` 0 or 1 changes nothing.
inline void reverseUnitBytes(unsigned char* data, std::size_t byteCount, std::size_t unitSize) {
    copyReversingUnitBytes(data, data, byteCount, unitSize);
}

/// Little-endian fixed-width values at `bytes` (which must hold 2, 4 or 8 bytes): the decoders of the
/// library's own byte-level records (zip records in the package check among them).
inline std::uint16_t readLE16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline std::uint32_t readLE32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}
inline std::uint64_t readLE64(const unsigned char* bytes) {
    return readLE32(bytes) | (static_cast<std::uint64_t>(readLE32(bytes + 4)) << 32);
}

}  // namespace vrk

#endif  // VRK_FORMAT_STREAMBYTEORDER_H
