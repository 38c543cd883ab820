#ifndef VANTOREL_PLATFORM_FILEIDENTITY_H
#define VANTOREL_PLATFORM_FILEIDENTITY_H

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel::platform {

// What makes a file the same file whatever path reaches it (hard links, symbolic links, "./").
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of the file that `path` names, links followed; empty when nothing is there or the
// system refuses to tell.
std::optional<FileIdentity> identityOf(const std::string& path);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILEIDENTITY_H
