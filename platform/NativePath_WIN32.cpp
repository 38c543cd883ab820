#include "platform/NativePath.h"

#include "platform/WindowsText_WIN32.h"

namespace vantorel::platform {

// The program's text is UTF-8 and Windows names files in UTF-16: the same conversion as
// std::filesystem::u8path, except that bytes which are not UTF-8 give U+FFFD instead of an exception.
std::filesystem::path nativePath(const std::string& path) {
    return std::filesystem::path(windows::utf16(path));
}

std::string pathText(const std::filesystem::path& path) { return windows::utf8(path.native()); }

}  // namespace vantorel::platform
