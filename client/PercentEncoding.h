#pragma once

#include <string>

namespace vantorel {

// Percent-encodes text byte by byte for a URL query or an URL-encoded form: ASCII letters, digits
// and "-", "_", "." and "~" stay; every other byte becomes "%" and two upper-case hex digits.
std::string percentEncode(const std::string& text);

}  // namespace vantorel
