#include "SystemFiles.h"

#include <cerrno>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace vrktool {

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

bool seekFile(std::FILE* file, std::int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

bool syncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

void useBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

#else

std::FILE* createNewFile(const std::string& path, int& error) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) error = errno != 0 ? errno : EIO;
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool syncFile(std::FILE* file) { return fsync(fileno(file)) == 0; }

void useBinaryStandardInput() {}

#endif

}  // namespace vrktool
