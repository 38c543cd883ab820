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

namespace {

Status unreadable(const std::string& reason) { return Status::failure(Status::FileUnreadable, reason); }

std::string tooLarge(std::size_t limit) { return "is larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

Result<std::string> readSmallFile(const std::string& path, std::size_t limit) {
    // Opening does not wait for a pipe's other end; the type is asked right after.
    const HANDLE file = ::CreateFileW(windows::utf16(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (isMissing(error)) return Status::failure(Status::FileMissing, "does not exist");
        if (isHeldByAnother(error)) return unreadable("is in use by another program");
        return unreadable("can't be opened (error " + std::to_string(error) + ")");
    }
    Status failure = Status::success();
    std::string text;
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (::GetFileType(file) != FILE_TYPE_DISK || ::GetFileInformationByHandle(file, &information) == 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = unreadable("is not a regular file (a device or a pipe)");
    } else if (::GetFileSizeEx(file, &size) == 0) {
        failure = unreadable("can't be read (error " + std::to_string(::GetLastError()) + ")");
    } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        failure = unreadable(tooLarge(limit));
    } else {
        char buffer[8192];
        while (true) {
            DWORD got = 0;
            if (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) {
                failure = unreadable("can't be read (error " + std::to_string(::GetLastError()) + ")");
                break;
            }
            if (got == 0) break;
            text.append(buffer, got);
            if (text.size() > limit) {
                failure = unreadable(tooLarge(limit));
                break;
            }
        }
    }
    ::CloseHandle(file);
    if (!failure.succeeded()) return failure;
    return text;
}

}  // namespace vantorel::platform
