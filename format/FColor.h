#ifndef VRK_FORMAT_FCOLOR_H
#define VRK_FORMAT_FCOLOR_H

#include <cstdint>
#include <cstring>

#include "vrk/format/StreamByteOrder.h"

namespace vrk {

/// An 8-bit-per-channel colour, also handled as one 32-bit unsigned value. The channels are kept in
/// the memory order B, G, R, A; the packed value is those four bytes read as one native 32-bit
/// integer. In a file it takes 4 bytes: the packed value as a 32-bit value in the stream's order.
struct FColor {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
    std::uint8_t A = 0;

    /// All four channels 0.
    FColor() = default;

    /// The four channel bytes as one 32-bit value.
    std::uint32_t packedValue() const {
        std::uint32_t value;
        std::memcpy(&value, this, sizeof(value));
        return value;
    }
    /// Sets the four channel bytes from one 32-bit value.
    void setPackedValue(std::uint32_t value) { std::memcpy(this, &value, sizeof(value)); }
};

static_assert(sizeof(FColor) == 4, "FColor must be four bytes");

/// Sequences of FColor are copied in bulk: the encoding is the memory image in 4-byte units.
template <>
struct PlainBinaryElement<FColor> : PlainBinaryLayout<4> {};

}  // namespace vrk

#endif  // VRK_FORMAT_FCOLOR_H
