#include "platform/FileCopy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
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
    int release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    // Closes now so that a failing close (a write the system could not finish) is seen.
    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

  private:
    int descriptor_;
};

// Blocks of this size keep a cancellation waiting at most a moment, even for kernel copies on a slow
// disk.
constexpr std::size_t kernelBlock = 16u << 20;
constexpr std::size_t memoryBlock = 1u << 20;

bool isFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// A failure by errno; one that says the target's file system has no room counts as TargetFolderFull.
Status failure(Status::Kind outcome = Status::SystemFailed) {
    if (outcome == Status::SystemFailed && isFull(errno)) outcome = Status::TargetFolderFull;
    return {outcome, std::strerror(errno)};
}

bool writeAll(int target, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(target, data, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool kernelCopyUnsupported(int error) {
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EPERM;
}

// A clone shares the source's blocks until either is written (copy-on-write file systems): no byte
// is moved. False, with the target untouched, where the file system has no clones.
bool cloned(int source, int target) { return ::ioctl(target, FICLONE, source) == 0; }

Status changedWhileCopying() {
    return {Status::SystemFailed, "the copy is shorter than the file (it changed while copying)"};
}

// Copies from the start of both until `size` bytes are in the target: as a clone where the file
// system can, else in the kernel while it copies, then through memory for what it left
// (unsupported, or an early 0 on some file systems).
Status copyContents(int source, int target, std::uint64_t size, const std::function<bool()>& cancelled) {
    if (size > 0 && cloned(source, target)) {
        struct stat status {};
        if (::fstat(target, &status) != 0) return failure();
        if (static_cast<std::uint64_t>(status.st_size) != size) return changedWhileCopying();
        return {Status::Success, {}};
    }
    std::uint64_t copied = 0;
    while (copied < size) {
        if (cancelled && cancelled()) return {Status::Cancelled, "cancelled"};
        const ssize_t moved = ::copy_file_range(source, nullptr, target, nullptr, kernelBlock, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0 && !kernelCopyUnsupported(errno)) return failure();
        if (moved <= 0) break;
        copied += static_cast<std::uint64_t>(moved);
    }
    std::vector<char> block;
    while (copied < size) {
        if (cancelled && cancelled()) return {Status::Cancelled, "cancelled"};
        block.resize(memoryBlock);
        const ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure();
        if (got == 0) break;
        if (!writeAll(target, block.data(), static_cast<std::size_t>(got))) return failure();
        copied += static_cast<std::uint64_t>(got);
    }
    if (copied != size) return changedWhileCopying();
    return {Status::Success, {}};
}

Status::Kind creationFailure(int error) {
    if (error == EEXIST) return Status::TargetTaken;
    if (error == EACCES || error == EPERM || error == EROFS) return Status::TargetFolderNotWritable;
    return Status::SystemFailed;
}

}  // namespace

Status copyToNewFile(const std::string& from, const std::string& to, const std::function<bool()>& cancelled,
                     const std::function<void()>& created) {
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return failure();
    struct stat status {};
    if (::fstat(source.get(), &status) != 0) return failure();
    if (!S_ISREG(status.st_mode)) return {Status::SystemFailed, "not a regular file"};

    // O_EXCL fails on any existing name, a dangling or live symbolic link included.
    FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (target.get() < 0) return failure(creationFailure(errno));
    if (created) created();

    Status result =
        copyContents(source.get(), target.get(), static_cast<std::uint64_t>(status.st_size), cancelled);
    if (!target.close() && result.kind == Status::Success) result = failure();
    if (result.kind != Status::Success) ::unlink(to.c_str());
    return result;
}

UnnamedCopy::~UnnamedCopy() { discard(); }

void UnnamedCopy::discard() {
    if (handle >= 0) ::close(static_cast<int>(handle));
    handle = -1;
}

bool UnnamedCopy::make(const std::string& from, const std::string& folder,
                       const std::function<bool()>& cancelled) {
    if (handle >= 0) return false;
    FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // Without O_EXCL, so that the file can be given a name later.
    FileDescriptor target(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (target.get() < 0) return false;
    const Status result =
        copyContents(source.get(), target.get(), static_cast<std::uint64_t>(status.st_size), cancelled);
    if (result.kind != Status::Success) return false;
    handle = target.release();
    return true;
}

Status UnnamedCopy::name(const std::string& to) {
    if (handle < 0) return {Status::SystemFailed, "no copy was made"};
    const int descriptor = static_cast<int>(handle);
    // A link is made only under a name that does not exist; one at `to` (a link too) is never followed.
    // The descriptor's own entry in /proc names the unnamed file, which needs no privilege.
    const std::string own = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return {Status::TargetTaken, std::strerror(errno)};
        return failure();
    }
    handle = -1;
    // A failing close (a write the system could not finish) makes the named copy worthless.
    if (::close(descriptor) != 0) {
        Status problem = failure();
        ::unlink(to.c_str());
        return problem;
    }
    return {Status::Success, {}};
}

}  // namespace vantorel::platform
