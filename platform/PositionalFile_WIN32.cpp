#include "platform/PositionalFile.h"

#include <algorithm>
#include <cerrno>

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {
namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

int errorNumberOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EACCES;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

}  // namespace

PositionalFile::~PositionalFile() {
    if (handle_ != -1) ::CloseHandle(handleOf(handle_));
}

bool PositionalFile::open(const std::string& path, int& error) {
    // Others may go on reading, writing or renaming the file while it is open here, as with the
    // C runtime's files.
    const HANDLE file = ::CreateFileW(windows::utf16(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = errorNumberOf(::GetLastError());
        return false;
    }
    if (handle_ != -1) ::CloseHandle(handleOf(handle_));
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return true;
}

std::int64_t PositionalFile::read(std::uint64_t offset, void* into, std::size_t count, int& error) const {
    std::size_t done = 0;
    while (done < count) {
        // The offset goes with each read: on a handle opened for plain reads the system still takes
        // it, and reads on the same handle from several threads do not disturb each other.
        OVERLAPPED at{};
        const std::uint64_t where = offset + done;
        at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (::ReadFile(handleOf(handle_), static_cast<char*>(into) + done, ask, &got, &at) == 0) {
            const DWORD failure = ::GetLastError();
            if (failure == ERROR_HANDLE_EOF) break;
            error = errorNumberOf(failure);
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PositionalFile::size(int& error) const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handleOf(handle_), &size) == 0) {
        error = errorNumberOf(::GetLastError());
        return -1;
    }
    return static_cast<std::int64_t>(size.QuadPart);
}

}  // namespace vantorel::platform
