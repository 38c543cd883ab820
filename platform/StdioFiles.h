#ifndef VANTOREL_PLATFORM_STDIOFILES_H
#define VANTOREL_PLATFORM_STDIOFILES_H

// Files written through the C library's streams (std::FILE) where the standard library has no
// portable way: creating only a new file, writing into a device or a pipe in place, seeking past
// 2 GiB, forcing the bytes to the device, the owner of a replacement, binary standard streams.
// Paths are in the program's text (NativePath.h): the bytes on Linux, UTF-8 on Windows.

#include <cstdint>
#include <cstdio>
#include <string>

namespace vantorel::platform {

// The system's words for an error number (errno) from the functions below or the C library (those
// of an input/output error for 0).
std::string errorNumberText(int error);

// Creates the file `path` for binary writing, only if no file of that name exists: an existing file
// (or a symbolic link, even a dangling one) is never opened or truncated. Returns the open file, or
// null with `error` set to the system's error number (EEXIST when the name is taken).
std::FILE* createNewFile(const std::string& path, int& error);

// Opens `path` for binary writing in place when it names, itself or as the final target of symbolic
// links, something that is neither a regular file nor a folder: a device, a FIFO, a socket (on
// Windows a device such as NUL or CON, or a named pipe). Nothing is created, truncated or replaced;
// opening a FIFO waits until it has a reader.
// Returns the open file. Returns null with `error` 0 when `path` names nothing (a dangling link
// included), a regular file or a folder, or cannot be looked at: such an output is to be replaced
// instead. Returns null with `error` set to the system's error number when `path` names such a file
// but it cannot be opened (a socket, say).
std::FILE* openSpecialFileForWriting(const std::string& path, int& error);

// Moves the write position of `file` to `offset` bytes from its start (offsets beyond 2 GiB
// included). False, with errno set, on failure.
bool seekFile(std::FILE* file, std::int64_t offset);

// Asks the system to put the written bytes of `file` on the device (after fflush). False, with errno
// set, on failure.
bool syncFile(std::FILE* file);

// Gives `file` (new, written by this program) the owner and group of the regular file `path` where
// the system allows it: both when the program may (root), else the group when the program's user
// belongs to it; otherwise, and on Windows, the file keeps the program's own. Nothing is reported:
// a file that cannot take them is still written, as the user running the program's.
void takeOwnerOf(std::FILE* file, const std::string& path);

// Makes standard input deliver its bytes unchanged (no line-end translation); nothing to do on POSIX.
void useBinaryStandardInput();

// Makes standard output take bytes unchanged from now on (no line-end translation); nothing to do on
// POSIX. Text already handed to the C runtime is translated as before.
void useBinaryStandardOutput();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_STDIOFILES_H
