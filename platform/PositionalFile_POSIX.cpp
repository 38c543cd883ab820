#include "platform/PositionalFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::platform {

PositionalFile::~PositionalFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool PositionalFile::open(const std::string& path, int& error) {
    // O_NONBLOCK: a FIFO in the file's place opens at once (and then fails to read) instead of
    // waiting for a writer; a regular file reads as without it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = descriptor;
    return true;
}

std::int64_t PositionalFile::read(std::uint64_t offset, void* into, std::size_t count, int& error) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(handle_), static_cast<char*>(into) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PositionalFile::size(int& error) const {
    struct stat status {};
    if (::fstat(static_cast<int>(handle_), &status) != 0) {
        error = errno;
        return -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

}  // namespace vantorel::platform
