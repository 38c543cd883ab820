/*
 * Converts text between UTF-8 and UTF-16, and hands system messages and environment variables to
 * callers as UTF-8. The conversions and the variable lookup each call the system twice: first
 * without a buffer to learn the size, then into a string of that size. strictUtf16 and utf16 share
 * toUtf16; the flags decide how malformed bytes are treated, and utf16 turns a failure into an
 * empty string.
 */
#include "platform/WindowsText_WIN32.h"

#include <windows.h>

#include <climits>

namespace vantorel::platform::windows {
namespace {

std::optional<std::wstring> toUtf16(const std::string& utf8Text, DWORD flags) {
    // MultiByteToWideChar fails on a length of 0, so without this line valid empty text would be
    // reported as invalid.
    if (utf8Text.empty()) return std::wstring();
    // The system takes the length as an int; a larger size would not survive the cast below.
    if (utf8Text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(utf8Text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, flags, utf8Text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, flags, utf8Text.data(), length, wide.data(), needed) != needed)
        return std::nullopt;
    return wide;
}

}  // namespace

std::optional<std::wstring> strictUtf16(const std::string& utf8Text) {
    return toUtf16(utf8Text, MB_ERR_INVALID_CHARS);
}

std::wstring utf16(const std::string& utf8Text) { return toUtf16(utf8Text, 0).value_or(std::wstring()); }

std::string utf8(const std::wstring& wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(wide.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return {};
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, text.data(), needed, nullptr, nullptr) !=
        needed)
        return {};
    return text;
}

std::string systemMessage(unsigned long error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // here, hence the cast of &buffer. The text is copied before LocalFree releases it.
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "system error " + std::to_string(error);
    return utf8(text);
}

std::string environmentValue(const wchar_t* name) {
    // This size counts the terminating null, the second call's result does not: for "abc" they are
    // 4 and 3, and the resize drops the extra character. A result of size or more means the value
    // grew between the calls.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return utf8(value);
}

}  // namespace vantorel::platform::windows
