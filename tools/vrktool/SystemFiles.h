// SystemFiles: the few file operations of vrktool that the standard library does not offer portably.
// Each has a POSIX and a Windows body; nothing else in vrktool branches on the platform.
#ifndef VRKTOOL_SYSTEMFILES_H
#define VRKTOOL_SYSTEMFILES_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vrktool {

// vrktool holds names as the program's text: on POSIX the bytes as given, on Windows UTF-8. Every
// function here that takes a path takes it in that form.

/// The arguments after the program name (`argc` and `argv` are main's): on POSIX as received; on
/// Windows the command line's UTF-16 text as UTF-8, since `argv` has only what the ANSI code page
/// holds (a Chinese name under code page 1252 arrives as "??").
std::vector<std::string> commandLineArguments(int argc, char** argv);

/// The file-system path for a path in the program's text: the same bytes on POSIX; on Windows the
/// UTF-16 form (bytes that are not UTF-8 become U+FFFD, so such a name opens nothing rather than
/// another file).
std::filesystem::path nativePath(const std::string& path);

/// A file-system path in the program's text (the inverse of `nativePath`).
std::string pathText(const std::filesystem::path& path);

/// The system's words for an error number (those of an input/output error for 0).
std::string systemMessage(int error);

/// Creates the file `path` for binary writing, only if no file of that name exists: an existing file
/// (or a symbolic link, even a dangling one) is never opened or truncated. Returns the open file, or
/// null with `error` set to the system's error number (EEXIST when the name is taken).
std::FILE* createNewFile(const std::string& path, int& error);

/// Opens `path` for binary writing in place when it names, itself or as the final target of symbolic
/// links, something that is neither a regular file nor a folder: a device, a FIFO, a socket (on
/// Windows a device such as NUL or CON, or a named pipe). Nothing is created, truncated or replaced;
/// opening a FIFO waits until it has a reader.
/// Returns the open file. Returns null with `error` 0 when `path` names nothing (a dangling link
/// included), a regular file or a folder, or cannot be looked at: such an output is to be replaced
/// instead. Returns null with `error` set to the system's error number when `path` names such a file
/// but it cannot be opened (a socket, say).
std::FILE* openSpecialFileForWriting(const std::string& path, int& error);

/// Moves the write position of `file` to `offset` bytes from its start (offsets beyond 2 GiB
/// included). False, with errno set, on failure.
bool seekFile(std::FILE* file, std::int64_t offset);

/// Asks the system to put the written bytes of `file` on the device (after `fflush`). False, with errno
/// set, on failure.
bool syncFile(std::FILE* file);

/// Gives `file` (new, written by this program) the owner and group of the regular file `path` where
/// the system allows it: both when the program may (root), else the group when the program's user
/// belongs to it; otherwise, and on Windows, the file keeps the program's own. Nothing is reported:
/// a file that cannot take them is still written, as the user running the program's.
void takeOwnerOf(std::FILE* file, const std::string& path);

/// Makes standard input deliver its bytes unchanged (no line-end translation); nothing to do on POSIX.
void useBinaryStandardInput();

/// Makes standard output take bytes unchanged from now on (no line-end translation); nothing to do on
/// POSIX. Text already handed to the C runtime is translated as before.
void useBinaryStandardOutput();

/// True when `stream` writes to a console window (Windows only: on POSIX a terminal takes bytes
/// like a file).
bool isConsole(std::FILE* stream);

/// Writes UTF-8 text to the console window `stream` writes to, as UTF-16 in one call, so that every
/// character shows whatever the console's code page. False, with nothing written, when `stream` is
/// no console or the text is no valid UTF-8; always on POSIX.
bool writeToConsole(std::FILE* stream, const std::string& utf8Text);

}  // namespace vrktool

#endif  // VRKTOOL_SYSTEMFILES_H
