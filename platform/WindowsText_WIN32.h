#ifndef VANTOREL_PLATFORM_WINDOWSTEXT_WIN32_H
#define VANTOREL_PLATFORM_WINDOWSTEXT_WIN32_H

// Windows only: the text conversions and error messages that the *_WIN32.cpp bodies share. The
// program holds its text as UTF-8; the system's wide ("W") functions take UTF-16.

#include <optional>
#include <string>

namespace vantorel::platform::windows {

// UTF-8 as UTF-16; empty when `utf8` is not valid UTF-8.
std::optional<std::wstring> strictUtf16(const std::string& utf8);

// UTF-8 as UTF-16 for the system's file functions: bytes that are not valid UTF-8 become U+FFFD, so
// such a path names no file instead of another one.
std::wstring utf16(const std::string& utf8);

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8(const std::wstring& utf16);

// The system's text for an error code (GetLastError()), as UTF-8 without the trailing line break.
std::string systemMessage(unsigned long error);

// The value of an environment variable as UTF-8; empty when it is not set.
std::string environmentValue(const wchar_t* name);

}  // namespace vantorel::platform::windows

#endif  // VANTOREL_PLATFORM_WINDOWSTEXT_WIN32_H
