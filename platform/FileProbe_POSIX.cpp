#include "platform/FileProbe.h"

#include <cerrno>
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

}  // namespace vantorel::platform
