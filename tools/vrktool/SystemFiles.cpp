#include "SystemFiles.h"

#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <optional>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vrktool {

std::string systemMessage(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

#if defined(_WIN32)

namespace {

// UTF-8 as UTF-16: with MB_ERR_INVALID_CHARS empty when `text` is not valid UTF-8, without it bytes
// that are not become U+FFFD.
std::optional<std::wstring> utf16Of(const std::string& text, DWORD flags) {
    if (text.empty()) return std::wstring();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), needed) != needed)
        return std::nullopt;
    return wide;
}

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8Of(const std::wstring& wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(wide.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string text(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), needed, nullptr, nullptr);
    return text;
}

HANDLE consoleOf(std::FILE* stream) {
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    if (handle == -1 || !::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) arguments.push_back(utf8Of(wide[index]));
    ::LocalFree(wide);
    return arguments;
}

std::filesystem::path nativePath(const std::string& path) {
    return std::filesystem::path(utf16Of(path, 0).value_or(std::wstring()));
}

std::string pathText(const std::filesystem::path& path) { return utf8Of(path.native()); }

// The C runtime's "x" mode of fopen is not there in every runtime MinGW links; _O_EXCL is.
std::FILE* createNewFile(const std::string& path, int& error) {
    const int descriptor =
        _wopen(nativePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno;
        _close(descriptor);
    }
    return file;
}

// Only an open handle tells a device or a pipe from a file on disk. Opening an existing file for
// writing without truncating it changes nothing; a file on disk is closed again at once and replaced.
std::FILE* openSpecialFileForWriting(const std::string& path, int& error) {
    error = 0;
    const HANDLE handle =
        ::CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;  // missing, a folder, read-only: replaced
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        ::CloseHandle(handle);
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        _close(descriptor);
    }
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) { return _fseeki64(file, offset, SEEK_SET) == 0; }

bool syncFile(std::FILE* file) { return _commit(_fileno(file)) == 0; }

void takeOwnerOf(std::FILE*, const std::string&) {}

void useBinaryStandardInput() { _setmode(_fileno(stdin), _O_BINARY); }

void useBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

bool isConsole(std::FILE* stream) { return consoleOf(stream) != nullptr; }

bool writeToConsole(std::FILE* stream, const std::string& utf8Text) {
    const HANDLE console = consoleOf(stream);
    if (console == nullptr) return false;
    const std::optional<std::wstring> wide = utf16Of(utf8Text, MB_ERR_INVALID_CHARS);
    if (!wide) return false;
    std::fflush(stream);  // what the C runtime holds goes first
    // Consoles take a limited amount per call; a piece never ends between the halves of a surrogate pair.
    const std::size_t mostPerCall = 8192;
    for (std::size_t start = 0; start < wide->size();) {
        std::size_t count = std::min(mostPerCall, wide->size() - start);
        if (start + count < wide->size() && IS_HIGH_SURROGATE((*wide)[start + count - 1])) --count;
        DWORD written = 0;
        if (!::WriteConsoleW(console, wide->data() + start, static_cast<DWORD>(count), &written, nullptr) ||
            written == 0)
            return start > 0;  // what went out stays out; only a console that took nothing falls back
        start += written;
    }
    return true;
}

#else

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string pathText(const std::filesystem::path& path) { return path.native(); }

std::FILE* createNewFile(const std::string& path, int& error) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) error = errno != 0 ? errno : EIO;
    return file;
}

namespace {

// Regular files and folders are what a replacement may stand in for; everything else is written in place.
bool isReplaceable(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

}  // namespace

std::FILE* openSpecialFileForWriting(const std::string& path, int& error) {
    error = 0;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || isReplaceable(status.st_mode)) return nullptr;
    // No O_CREAT and no O_TRUNC: an existing node is opened as it is, and nothing new is made.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    if (::fstat(descriptor, &status) != 0) {
        error = errno != 0 ? errno : EIO;
        ::close(descriptor);
        return nullptr;
    }
    // The name may have passed to a regular file since it was looked at: that one is replaced instead.
    if (isReplaceable(status.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
        ::close(descriptor);
    }
    return file;
}

bool seekFile(std::FILE* file, std::int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool syncFile(std::FILE* file) { return fsync(fileno(file)) == 0; }

// Owner and group where the system lets the program give them (root: both; another user: a group
// of its own), the group alone when the owner cannot be given; nothing otherwise.
void takeOwnerOf(std::FILE* file, const std::string& path) {
    struct stat target {};
    struct stat own {};
    if (::stat(path.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) return;
    if (::fstat(fileno(file), &own) != 0) return;
    if (own.st_uid == target.st_uid && own.st_gid == target.st_gid) return;
    if (::fchown(fileno(file), target.st_uid, target.st_gid) == 0) return;
    if (own.st_gid != target.st_gid) (void)::fchown(fileno(file), static_cast<uid_t>(-1), target.st_gid);
}

void useBinaryStandardInput() {}

void useBinaryStandardOutput() {}

bool isConsole(std::FILE*) { return false; }

bool writeToConsole(std::FILE*, const std::string&) { return false; }

#endif

}  // namespace vrktool
