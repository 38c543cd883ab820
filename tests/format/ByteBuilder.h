// Builds little-endian test input value by value, with A's primitive writer, so that expected byte
// layouts are spelled out independently of the record writers under test.
#ifndef VRK_TESTS_FORMAT_BYTEBUILDER_H
#define VRK_TESTS_FORMAT_BYTEBUILDER_H

#include <sstream>
#include <string>

#include "vrk/format/BinaryWriter.h"

namespace vrk {
namespace testing {

class ByteBuilder {
  public:
    ByteBuilder() : writer_(out_, LittleEndianByteOrder) {}

    template <class T>
    ByteBuilder& operator<<(const T& value) {
        writer_ << value;
        return *this;
    }
    ByteBuilder& u8(unsigned value) { return *this << static_cast<unsigned char>(value); }
    ByteBuilder& u16(unsigned value) { return *this << static_cast<std::uint16_t>(value); }
    ByteBuilder& u32(std::uint32_t value) { return *this << value; }
    ByteBuilder& f32(float value) { return *this << value; }
    ByteBuilder& floats(std::initializer_list<float> values) {
        for (float value : values) f32(value);
        return *this;
    }
    ByteBuilder& text(const std::u16string& value) { return *this << value; }
    ByteBuilder& raw(const std::string& bytes) {
        writer_.writeRaw(bytes);
        return *this;
    }
    /// Pads with zero bytes up to `size`.
    ByteBuilder& padTo(std::size_t size) {
        while (this->size() < size) u8(0);
        return *this;
    }
    std::size_t size() const { return out_.str().size(); }
    std::string bytes() const { return out_.str(); }

  private:
    std::ostringstream out_;
    BinaryWriter writer_;
};

}  // namespace testing
}  // namespace vrk

#endif  // VRK_TESTS_FORMAT_BYTEBUILDER_H
