#ifndef VRK_UTIL_BASE64_H
#define VRK_UTIL_BASE64_H

#include <cstdint>
#include <string>

namespace vrk {

/// Base64 with the standard alphabet and `=` padding (RFC 4648, section 4). Stateless; both
/// operations are static and re-entrant, and neither fails.
class Base64 {
  public:
    Base64() = delete;

    /// The characters "A-Z a-z 0-9 + /", in index order.
    static const std::string& alphabet();

    /// Encodes `length` bytes from `data` (which may be null when `length` is 0): four characters per
    /// three bytes, the last group padded with `=`, no line breaks.
    static std::string base64Encode(const unsigned char* data, std::uint32_t length);

    /// Decodes the longest acceptable prefix of `text`: decoding stops at the first `=` or at the first
    /// character outside the alphabet (blanks and line breaks included), ignoring the rest. Padding is
    /// neither required nor checked; a leftover of two or three characters gives one or two bytes, a
    /// single leftover character nothing. The result is a byte container and may hold zero bytes.
    static std::string base64Decode(const std::string& text);
};

}  // namespace vrk

#endif  // VRK_UTIL_BASE64_H
