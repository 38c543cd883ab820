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

    /// How the three-argument `base64Decode` reads its text.
    enum class DecodeRule {
        /// The longest acceptable prefix, as the one-argument `base64Decode`; never malformed.
        LongestPrefix,
        /// Groups of four characters, for text that is to be all Base64 (a configured password):
        /// blanks, tabs, carriage returns and line feeds anywhere are skipped; a group whose third
        /// character is `=` gives one byte, one whose fourth is `=` two, any other three, and decoding
        /// goes on with the next group after a padded one ("YQ==YWI=" gives "aab"). A character outside
        /// the alphabet and `=`, a `=` among a group's first two characters, a third `=` followed by
        /// anything but `=` ("YQ=a"), or a last group of fewer
        /// than four characters makes the text malformed. The empty text gives no bytes.
        PaddedGroups,
    };

    /// Decodes `text` by `rule` into `bytes` (which it replaces). Returns false only for malformed
    /// text under `PaddedGroups`; `bytes` then holds the groups decoded before the fault.
    static bool base64Decode(const std::string& text, DecodeRule rule, std::string& bytes);
};

}  // namespace vrk

#endif  // VRK_UTIL_BASE64_H
