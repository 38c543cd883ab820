#include "platform/FileProbe.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {
namespace {

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Another process opened the file without sharing reading, or locked it whole.
bool isHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

FileState probeReadableFile(const std::string& path) {
    // Opened for reading (links followed; a folder does not open this way), then asked what it is:
    // a device such as NUL or a console opens too.
    const HANDLE file = ::CreateFileW(windows::utf16(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (isMissing(error)) return FileState::Missing;
        return isHeldByAnother(error) ? FileState::InUse : FileState::NotReadableFile;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = ::GetFileType(file) == FILE_TYPE_DISK &&
                         ::GetFileInformationByHandle(file, &information) != 0 &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    ::CloseHandle(file);
    return regular ? FileState::Readable : FileState::NotReadableFile;
}

}  // namespace vantorel::platform
