#ifndef VANTOREL_PLATFORM_NATIVEPATH_H
#define VANTOREL_PLATFORM_NATIVEPATH_H

#include <filesystem>
#include <string>

namespace vantorel::platform {

// The file-system path for a path held as text in this program. On Linux the bytes are the path,
// as given, whatever the locale (a name that is not valid in the locale's encoding still opens). On
// Windows the text is UTF-8 and the path its UTF-16 form (bytes that are not UTF-8 become U+FFFD).
std::filesystem::path nativePath(const std::string& path);

// A file-system path as text in this program (the inverse of nativePath): the bytes on Linux, UTF-8
// on Windows (half a surrogate pair becomes U+FFFD).
std::string pathText(const std::filesystem::path& path);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_NATIVEPATH_H
