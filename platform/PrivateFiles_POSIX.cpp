#include "platform/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <unistd.h>
#include <vector>

namespace vantorel::platform {

namespace {

Status notPrivate(std::string why) { return Status::failure(Status::NotPrivate, std::move(why)); }

Status lookFailed() { return Status::failure(Status::SystemFailed, std::generic_category().message(errno)); }

}  // namespace

void restrictNewFilesToOwner() { ::umask(077); }

Result<std::string> createPrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody held before.
    if (::mkdtemp(name.data()) == nullptr)
        return Status::failure(Status::SystemFailed, "can't create a folder in " + parent + ": " +
                                                         std::generic_category().message(errno));
    return std::string(name.data());
}

Status checkFolderIsPrivate(const std::string& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return lookFailed();
    if (!S_ISDIR(status.st_mode)) return notPrivate("not a folder");
    if (status.st_uid != ::geteuid()) return notPrivate("it belongs to another user");
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return notPrivate("other users may write into it");
    return Status::success();
}

Status checkFileIsPrivate(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return lookFailed();
    if (status.st_uid != ::geteuid()) return notPrivate("it belongs to another user");
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return notPrivate(std::string("other users may read or write it (mode ") + mode +
                          "; chmod 600 makes it private)");
    }
    return Status::success();
}

}  // namespace vantorel::platform
