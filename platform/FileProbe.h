#ifndef VANTOREL_PLATFORM_FILEPROBE_H
#define VANTOREL_PLATFORM_FILEPROBE_H

#include <cstddef>
#include <string>

namespace vantorel::platform {

enum class FileState {
    Readable,         // a regular file that opens for reading
    Missing,          // nothing of that name (or a dangling link)
    NotReadableFile,  // a folder, a device, or a file this user may not read
    InUse,            // held open by another program that lets no one else read it (Windows only)
};

// Tells whether `path` is a regular file this process can read, by opening it (permission bits
// alone do not tell: access lists, read-only media, another user's file).
FileState probeReadableFile(const std::string& path);

// What readSmallFile found: the text, or why there is none.
struct SmallFileText {
    bool read = false;
    std::string text;    // the whole file, when read
    std::string reason;  // otherwise why not, in words that follow the file's name
};

// Reads the whole of `path` when it is a regular file (links followed) of at most `limit` bytes.
// Opened without blocking, so a FIFO nobody writes or a device never holds the caller up, and read
// only up to the limit, so a device such as /dev/zero never fills memory. Never throws for what the
// file is; reasons are "does not exist", "is not a regular file (a FIFO)", "is larger than 1048576
// bytes", "can't be read: ...".
SmallFileText readSmallFile(const std::string& path, std::size_t limit);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILEPROBE_H
