#include "platform/FileProbe.h"

#include <cerrno>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::platform {

FileState probeReadableFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::NotReadableFile;
    if (!S_ISREG(status.st_mode)) return FileState::NotReadableFile;
    // O_NONBLOCK: a file swapped for a pipe since the check must not hang the probe.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return errno == ENOENT ? FileState::Missing : FileState::NotReadableFile;
    ::close(descriptor);
    return FileState::Readable;
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

Status unreadable(const std::string& reason) { return Status::failure(Status::FileUnreadable, reason); }

}  // namespace

Result<std::string> readSmallFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait until a writer comes.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT) return Status::failure(Status::FileMissing, "does not exist");
        return unreadable(std::string("can't be opened: ") + std::strerror(errno));
    }
    struct stat status {};
    Status failure = Status::success();
    std::string text;
    if (::fstat(descriptor, &status) != 0) {
        failure = unreadable(std::string("can't be read: ") + std::strerror(errno));
    } else if (!S_ISREG(status.st_mode)) {
        failure = unreadable(std::string("is not a regular file (") + kindOf(status.st_mode) + ")");
    } else if (static_cast<std::uint64_t>(status.st_size) > limit) {
        failure = unreadable("is larger than " + std::to_string(limit) + " bytes");
    } else {
        // Read one byte past the limit, so a file that grew since fstat is still caught.
        char buffer[8192];
        while (true) {
            const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failure = unreadable(std::string("can't be read: ") + std::strerror(errno));
                break;
            }
            if (got == 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            if (text.size() > limit) {
                failure = unreadable("is larger than " + std::to_string(limit) + " bytes");
                break;
            }
        }
    }
    ::close(descriptor);
    if (!failure.succeeded()) return failure;
    return text;
}

}  // namespace vantorel::platform
