#include "platform/FileIdentity.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {

std::optional<FileIdentity> identityOf(const std::string& path) {
    // No access asked for: only the identity is read. Links are followed (no
    // FILE_FLAG_OPEN_REPARSE_POINT); FILE_FLAG_BACKUP_SEMANTICS lets a folder open too.
    const HANDLE file =
        ::CreateFileW(windows::utf16(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace vantorel::platform
