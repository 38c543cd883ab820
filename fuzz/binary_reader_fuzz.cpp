// Reads arbitrary bytes as strings, counted sequences and maps, in both byte orders, from a memory
// stream, a seekable string stream and a stream that cannot tell its length. Checks that the bulk
// path for plain elements gives the same results as element-by-element reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vrk/format/BinaryReader.h"
#include "vrk/util/MemoryStream.h"

namespace {

// Has the same fields and memory layout as `SlowTriple`, so that results of the two reading paths
// can be compared byte for byte.
struct PlainTriple {
    float x = 0, y = 0, z = 0;
};

struct SlowTriple {
    float x = 0, y = 0, z = 0;
};

// Lies in the namespace of `SlowTriple`, so the sequence reader finds it by argument-dependent
// lookup. The type keeps the default `unitSize` of 0 and is therefore read element by element.
vrk::BinaryReader& operator>>(vrk::BinaryReader& reader, SlowTriple& triple) {
    return reader >> triple.x >> triple.y >> triple.z;
}

}  // namespace

// Opts `PlainTriple` into bulk copying as 4-byte units. It must come before the first read of a
// sequence of the type, and outside the unnamed namespace, since a specialisation belongs to a
// scope enclosing its template.
template <>
struct vrk::PlainBinaryElement<PlainTriple> : vrk::PlainBinaryLayout<4> {};

namespace {

// Hands out its bytes in small pieces and cannot seek, like an inflating or network stream.
class TrickleBuffer : public std::streambuf {
  public:
    // Keeps only the pointer, so the bytes must outlive the buffer.
    TrickleBuffer(const char* data, std::size_t size) : data_(data), size_(size) {}

  protected:
    int_type underflow() override {
        if (position_ >= size_) {
            return traits_type::eof();
        }
        // 12 bytes come out as pieces of 5, 5 and 2, so 4-byte values often straddle two pieces.
        const std::size_t piece = size_ - position_ < 5 ? size_ - position_ : 5;
        // `setg` takes non-const pointers; the get area lies directly over the input, without a
        // copy.
        char* begin = const_cast<char*>(data_ + position_);
        setg(begin, begin, begin + piece);
        position_ += piece;
        // The conversion keeps a 0xFF byte distinct from end of file, which a plain signed `char`
        // would not.
        return traits_type::to_int_type(*begin);
    }

  private:
    const char* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

void readEverything(std::istream& in, vrk::StreamByteOrder order, std::uint8_t plan) {
    vrk::BinaryReader reader(in, order);
    std::string text;
    std::u16string wide;
    std::vector<std::uint32_t> numbers;
    std::vector<PlainTriple> triples;
    std::vector<std::u16string> names;
    std::map<std::u16string, std::uint32_t> entries;
    std::string raw;
    // `plan` sets where the cycle of eight reads starts: 6 begins with `readBOM`, then `readRaw`,
    // then `text`. If the reader stays good, each kind runs twice, the second time into a target
    // that was already used.
    for (int step = 0; step < 16 && reader.good(); ++step) {
        switch ((plan + step) % 8) {
            case 0:
                reader >> text;
                break;
            case 1:
                reader >> wide;
                break;
            case 2:
                reader >> numbers;
                break;
            case 3:
                reader >> triples;
                break;
            case 4:
                reader >> names;
                break;
            case 5:
                reader >> entries;
                break;
            case 6:
                reader.readBOM();
                break;
            case 7:
                // The requested length runs from 7 * 37 = 259 to 255 * 37 = 9435 when this is the
                // first step, so it often exceeds the input.
                reader.readRaw(plan * 37u, raw);
                break;
        }
    }
}

void compareBulkWithElementReading(const char* data, std::size_t size, vrk::StreamByteOrder order) {
    // Each reader has a stream of its own, so both start at the first byte.
    vrk::MemoryInputStream plainStream(data, static_cast<std::int64_t>(size));
    vrk::MemoryInputStream slowStream(data, static_cast<std::int64_t>(size));
    vrk::BinaryReader plainReader(plainStream, order);
    vrk::BinaryReader slowReader(slowStream, order);
    std::vector<PlainTriple> plain;
    std::vector<SlowTriple> slow;
    plainReader >> plain;
    slowReader >> slow;
    // Checked before the contents, so that `plain` is known to hold as many elements as the
    // comparison below reads.
    if (plain.size() != slow.size() || plainReader.good() != slowReader.good() ||
        plainReader.eof() != slowReader.eof()) {
        std::abort();
    }
    // Complete elements must agree bit for bit (the partial last one is unspecified).
    const std::size_t complete = slowReader.good() ? slow.size() : (slow.empty() ? 0 : slow.size() - 1);
    // Comparing bytes rather than floats lets equal NaN patterns match and tells -0 from 0. If
    // `slow` holds 3 elements after a failed read, the first 2 are compared.
    if (complete > 0 && std::memcmp(plain.data(), slow.data(), complete * sizeof(PlainTriple)) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the order of reads and the rest is the stream, so an input of one byte
    // still tests reading from an empty stream.
    const std::uint8_t plan = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    for (const vrk::StreamByteOrder order : {vrk::LittleEndianByteOrder, vrk::BigEndianByteOrder}) {
        vrk::MemoryInputStream memory(bytes, static_cast<std::int64_t>(length));
        readEverything(memory, order, plan);
        std::istringstream seekable(std::string(bytes, length));
        readEverything(seekable, order, plan);
        TrickleBuffer trickle(bytes, length);
        std::istream unknownLength(&trickle);
        readEverything(unknownLength, order, plan);
        compareBulkWithElementReading(bytes, length, order);
    }
    return 0;
}
