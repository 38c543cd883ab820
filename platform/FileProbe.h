#ifndef VANTOREL_PLATFORM_FILEPROBE_H
#define VANTOREL_PLATFORM_FILEPROBE_H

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

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_FILEPROBE_H
