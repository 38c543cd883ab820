#include "platform/PrivateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vantorel::platform {

void restrictNewFilesToOwner() { ::umask(077); }

std::string createPrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody held before.
    if (::mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "can't create a folder in " + parent);
    return std::string(name.data());
}

std::string whyFolderIsNotPrivate(const std::string& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return std::generic_category().message(errno);
    if (!S_ISDIR(status.st_mode)) return "not a folder";
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write into it";
    return {};
}

std::string whyFileIsNotPrivate(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::generic_category().message(errno);
    if (status.st_uid != ::geteuid()) return "it belongs to another user";
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return std::string("other users may read or write it (mode ") + mode + "; chmod 600 makes it private)";
    }
    return {};
}

}  // namespace vantorel::platform
