#ifndef VANTOREL_PLATFORM_FILEPROBE_H
#define VANTOREL_PLATFORM_FILEPROBE_H

#include <cstddef>
#include <string>

#include "platform/Result.h"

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

// Reads the whole of `path` when it is a regular file (links followed) of at most `limit` bytes.
// Opened without blocking, so a FIFO nobody writes or a device never holds the caller up, and read
// only up to the limit, so a device such as /dev/zero never fills memory. Never throws for what the
// file is. Returns the whole file, or why there is none, in words that follow the file's name: a
// FileMissing status "does not exist", else FileUnreadable: "is not a regular file (a FIFO)", "is
// larger than 1048576 bytes", "can't be read: ...".
Result<std::string> readSmallFile(const std::string& path, std::size_t limit);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILEPROBE_H
