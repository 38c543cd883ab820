#include "platform/FileIdentity.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {

namespace {

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(const std::string& path) {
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
    return information;
}

std::uint64_t joined(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(path);
    if (!information) return std::nullopt;
    return FileIdentity{information->dwVolumeSerialNumber,
                        joined(information->nFileIndexHigh, information->nFileIndexLow)};
}

std::optional<FileVersion> versionOf(const std::string& path) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> information = informationOf(path);
    if (!information) return std::nullopt;
    return FileVersion{
        {information->dwVolumeSerialNumber, joined(information->nFileIndexHigh, information->nFileIndexLow)},
        joined(information->nFileSizeHigh, information->nFileSizeLow),
        static_cast<std::int64_t>(
            joined(information->ftLastWriteTime.dwHighDateTime, information->ftLastWriteTime.dwLowDateTime))};
}

}  // namespace vantorel::platform
