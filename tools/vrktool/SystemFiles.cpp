#include "SystemFiles.h"

#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vrktool {

std::string systemMessage(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

#if defined(_WIN32)

// The C runtime's "x" mode of fopen is not there in every runtime MinGW links; _O_EXCL is.
std::FILE* createNewFile(const std::string& path, int& error) {
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno;
        _close(descriptor);
    }
    return file;
}

// Only an open handle tells a device or a pipe from a file on disk. Opening an existing file for
// writing without truncating it changes nothing; a file on disk is closed again at once and replaced.
std::FILE* openSpecialFileForWriting(const std::string& path, int& error) {
    error = 0;
    const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;  // missing, a folder, read-only: replaced
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        ::CloseHandle(handle);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        _close(descriptor);
    }
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

bool syncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

void useBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

void useBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

int divertStandardOutputToError() {
    std::fflush(stdout);
    const int saved = _dup(_fileno(stdout));
    if (saved >= 0 && _dup2(_fileno(stderr), _fileno(stdout)) != 0) {
        _close(saved);
        return -1;
    }
    return saved;
}

void restoreStandardOutput(int saved) {
    if (saved < 0) return;
    std::fflush(stdout);
    _dup2(saved, _fileno(stdout));
    _close(saved);
}

#else

std::FILE* createNewFile(const std::string& path, int& error) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) error = errno != 0 ? errno : EIO;
    return file;
}

namespace {

// Regular files and folders are what a replacement may stand in for; everything else is written in place.
bool isReplaceable(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

}  // namespace

std::FILE* openSpecialFileForWriting(const std::string& path, int& error) {
    error = 0;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || isReplaceable(status.st_mode)) return nullptr;
    // No O_CREAT and no O_TRUNC: an existing node is opened as it is, and nothing new is made.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    if (::fstat(descriptor, &status) != 0) {
        error = errno != 0 ? errno : EIO;
        ::close(descriptor);
        return nullptr;
    }
    // The name may have passed to a regular file since it was looked at: that one is replaced instead.
    if (isReplaceable(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        ::close(descriptor);
    }
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool syncFile(std::FILE* file) { return fsync(fileno(file)) == 0; }

void useBinaryStandardInput() {}

void useBinaryStandardOutput() {}

int divertStandardOutputToError() { return -1; }

void restoreStandardOutput(int) {}

#endif

}  // namespace vrktool
