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

// A file as it stands: which file, its size and when it was last written. Two equal versions mean
// the file was neither replaced nor (as far as the system keeps track) rewritten in between.
struct FileVersion {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units (nanoseconds on Linux, 100 ns on Windows)

    bool operator==(const FileVersion& other) const {
        return identity == other.identity && size == other.size && modified == other.modified;
    }
    bool operator!=(const FileVersion& other) const { return !(*this == other); }
};

// The version of the file that `path` names, links followed; empty when nothing is there or the
// system refuses to tell.
std::optional<FileVersion> versionOf(const std::string& path);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILEIDENTITY_H
