#include "platform/StdioFiles.h"

#include "platform/WindowsText_WIN32.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

namespace vantorel::platform {

// The C runtime's "x" mode of fopen is not there in every runtime MinGW links; _O_EXCL is.
std::FILE* createNewFile(const std::string& path, int& error) {
    const int descriptor = ::_wopen(windows::utf16(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                                    _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    std::FILE* file = ::_fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno;
        ::_close(descriptor);
    }
    return file;
}

// Only an open handle tells a device or a pipe from a file on disk. Opening an existing file for
// writing without truncating it changes nothing; a file on disk is closed again at once and replaced.
std::FILE* openSpecialFileForWriting(const std::string& path, int& error) {
    error = 0;
    const HANDLE handle =
        ::CreateFileW(windows::utf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;  // missing, a folder, read-only: replaced
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        ::CloseHandle(handle);
        return nullptr;
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        ::_close(descriptor);
    }
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) { return ::_fseeki64(file, offset, SEEK_SET) == 0; }

bool syncFile(std::FILE* file) { return ::_commit(::_fileno(file)) == 0; }

void takeOwnerOf(std::FILE*, const std::string&) {}

void useBinaryStandardInput() { ::_setmode(::_fileno(stdin), _O_BINARY); }

void useBinaryStandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

}  // namespace vantorel::platform
