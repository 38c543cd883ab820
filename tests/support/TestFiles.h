#ifndef VANTOREL_TESTS_SUPPORT_TESTFILES_H
#define VANTOREL_TESTS_SUPPORT_TESTFILES_H

// File helpers for tests that run on Linux and on Windows (under wine):
//
//   const fs::path folder = testfiles::makeTemporaryFolder("vantorel-copy-");  // new, empty
//   copyToNewFile(testfiles::text(folder / "a.zip"), ...);  // the program's text form of a path
//   if (!testfiles::makeSymbolicLink(target, link)) GTEST_SKIP() << testfiles::noSymbolicLinks;
//
// The program holds paths as text: the bytes on Linux, UTF-8 on Windows; text() gives that form.

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testfiles {

namespace fs = std::filesystem;

// A path in the program's text form.
inline std::string text(const fs::path& path) { return path.u8string(); }

// A new folder under the system's temporary folder, named `prefix` and a random suffix.
inline fs::path makeTemporaryFolder(const std::string& prefix) {
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path folder = fs::temp_directory_path() / (prefix + std::to_string(random() % 1000000000));
        if (fs::create_directory(folder)) return folder;
    }
    throw std::runtime_error("no new temporary folder for " + prefix);
}

// The device that swallows writes and reads as empty.
inline std::string nullDevice() {
#if defined(_WIN32)
    return "NUL";
#else
    return "/dev/null";
#endif
}

// True where files have POSIX permission bits (mode 0700 and the like): not on Windows.
inline bool hasPermissionBits() {
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

// True when a file's permission bits keep this process out: on Linux for anyone but the superuser;
// never on Windows, whose read-only attribute neither hides a file nor closes a folder.
inline bool permissionBitsBind() {
#if defined(_WIN32)
    return false;
#else
    return ::geteuid() != 0;
#endif
}

inline const char* const noSymbolicLinks =
    "this system makes no symbolic links for this user (wine's CreateSymbolicLinkW makes none; Windows "
    "needs the privilege or developer mode)";

// Makes `link` a symbolic link to `target` (which need not exist); false when the system does not.
inline bool makeSymbolicLink(const fs::path& target, const fs::path& link) {
#if defined(_WIN32)
    // The C++ library has no symbolic links on Windows; the system call may make none yet succeed.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) return false;
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return true;
    std::error_code ignored;
    fs::remove(link, ignored);
    return false;
#else
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
#endif
}

}  // namespace testfiles

#endif  // VANTOREL_TESTS_SUPPORT_TESTFILES_H
