// SystemFiles: the few file operations of vrktool that the standard library does not offer portably.
// Each has a POSIX and a Windows body; nothing else in vrktool branches on the platform.
#ifndef VRKTOOL_SYSTEMFILES_H
#define VRKTOOL_SYSTEMFILES_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace vrktool {

/// Creates the file `path` for binary writing, only if no file of that name exists: an existing file
/// (or a symbolic link, even a dangling one) is never opened or truncated. Returns the open file, or
/// null with `error` set to the system's error number (EEXIST when the name is taken).
std::FILE* createNewFile(const std::string& path, int& error);

/// Moves the write position of `file` to `offset` bytes from its start (offsets beyond 2 GiB
/// included). False, with errno set, on failure.
bool seekFile(std::FILE* file, std::int64_t offset);

/// Asks the system to put the written bytes of `file` on the device (after `fflush`). False, with errno
/// set, on failure.
bool syncFile(std::FILE* file);

/// Makes standard input deliver its bytes unchanged (no line-end translation); nothing to do on POSIX.
void useBinaryStandardInput();

}  // namespace vrktool

#endif  // VRKTOOL_SYSTEMFILES_H
