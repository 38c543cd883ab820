#include "platform/StdioFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel::platform {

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
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool syncFile(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

// Owner and group where the system lets the program give them (root: both; another user: a group
// of its own), the group alone when the owner cannot be given; nothing otherwise.
void takeOwnerOf(std::FILE* file, const std::string& path) {
    struct stat target {};
    struct stat own {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return;
    if (::fstat(::fileno(file), &own) != 0) return;
    if (own.st_uid == target.st_uid && own.st_gid == target.st_gid) return;
    if (::fchown(::fileno(file), target.st_uid, target.st_gid) == 0) return;
    if (own.st_gid != target.st_gid) (void)::fchown(::fileno(file), static_cast<uid_t>(-1), target.st_gid);
}

void useBinaryStandardInput() {}

void useBinaryStandardOutput() {}

}  // namespace vantorel::platform
