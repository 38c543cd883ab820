/*
 * Moves text between the program's UTF-8 and the system's UTF-16, and fetches system messages and
 * environment values through the wide functions so that they come back as UTF-8. Both directions
 * go through vrk::codepage; the two small helpers only change the string type, unit by unit.
 */
#include "platform/WindowsText_WIN32.h"

#include "vrk/util/CodePage.h"

#include <windows.h>

namespace vantorel::platform::windows {
namespace {

// The system's UTF-16 and this program's: the same units under two names.
std::u16string units(const std::wstring& wide) { return std::u16string(wide.begin(), wide.end()); }
std::wstring wideOf(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

std::optional<std::wstring> strictUtf16(const std::string& utf8Text) {
    const std::optional<std::u16string> wide = vrk::codepage::toUtf16(utf8Text, CP_UTF8, true);
    if (!wide) return std::nullopt;
    return wideOf(*wide);
}

std::wstring utf16(const std::string& utf8Text) {
    return wideOf(vrk::codepage::toUtf16(utf8Text, CP_UTF8, false).value_or(std::u16string()));
}

std::string utf8(const std::wstring& wide) {
    return vrk::codepage::fromUtf16(units(wide), CP_UTF8).value_or(std::string());
}

std::string systemMessage(unsigned long error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text and stores its address in `buffer`,
    // hence the cast and the LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are given.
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
    // This size counts the terminating null, the later length does not: "abc" gives 4, then 3. A
    // length that no longer fits means the value grew between the calls.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return utf8(value);
}

}  // namespace vantorel::platform::windows
