#ifndef VRK_UTIL_STRINGCOMPARE_H
#define VRK_UTIL_STRINGCOMPARE_H

#include <string>

namespace vrk {

/// Equality of byte strings with or without regard to ASCII case. Stateless; all operations static.
class StringCompare {
  public:
    StringCompare() = delete;

    /// True when both strings have the same length and the same bytes.
    static bool caseSensEqual(const std::string& first, const std::string& second);
    /// True when both strings have the same length and every pair of bytes is equal after mapping
    /// ASCII letters to upper case; other bytes must match exactly.
    static bool caseInSensEqual(const std::string& first, const std::string& second);
};

}  // namespace vrk

#endif  // VRK_UTIL_STRINGCOMPARE_H
