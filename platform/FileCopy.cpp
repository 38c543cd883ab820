/*
 * Copies one regular file into another, returning an empty string on success and the error text
 * otherwise. The kernel is asked to copy by itself with copy_file_range; if its first call is
 * refused as unsupported, copyThroughMemory reads and writes the blocks instead. FileDescriptor
 * closes both files on every return path.
 */
#include "platform/FileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel::platform {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return descriptor_; }
    // Closes now so that a failing close (a write the system could not finish) is seen.
    bool close() {
        const int descriptor = descriptor_;
        // Cleared before closing so that the destructor does not close the number again, when it
        // may already belong to another file.
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

  private:
    int descriptor_;
};

std::string systemError() { return std::strerror(errno); }

// A write may take only part of the data, so the rest is offered again until nothing is left.
bool writeAll(int target, const char* data, ssize_t length) {
    while (length > 0) {
        const ssize_t written = ::write(target, data, static_cast<size_t>(length));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= written;
    }
    return true;
}

// The copy through this process, for file systems that cannot copy by themselves.
std::string copyThroughMemory(int source, int target) {
    std::vector<char> block(1 << 20);
    while (true) {
        const ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemError();
        if (got == 0) return {};
        if (!writeAll(target, block.data(), got)) return systemError();
    }
}

}  // namespace

std::string copyFileContents(const std::string& from, const std::string& to) {
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return systemError();
    struct stat status;
    if (::fstat(source.get(), &status) != 0) return systemError();
    // Tested before the target is opened, since O_TRUNC empties an existing file.
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (target.get() < 0) return systemError();

    bool copiedAny = false;
    while (true) {
        // Null offsets make both descriptors advance by themselves, so each call of up to 1 GiB
        // continues where the last ended.
        const ssize_t copied = ::copy_file_range(source.get(), nullptr, target.get(), nullptr, 1 << 30, 0);
        if (copied < 0 && errno == EINTR) continue;
        // The fallback starts only while nothing has been copied, with both files still at their
        // beginning.
        if (copied < 0 && !copiedAny &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
            const std::string error = copyThroughMemory(source.get(), target.get());
            if (!error.empty()) return error;
            break;
        }
        if (copied < 0) return systemError();
        if (copied == 0) break;
        copiedAny = true;
    }
    if (!target.close()) return systemError();
    return {};
}

}  // namespace vantorel::platform
