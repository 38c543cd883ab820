#include "platform/ExecutablePath.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {

std::string executablePath() {
    // A path may be longer than MAX_PATH (a \\?\ path): grow the buffer until the name fits, up to
    // the longest path the system has.
    for (DWORD size = MAX_PATH; size <= 65536; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) return {};
        if (length < size) {
            buffer.resize(length);
            return windows::utf8(buffer);
        }
    }
    return {};
}

std::string executableFolder() {
    const std::string path = executablePath();
    const std::string::size_type separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace vantorel::platform
