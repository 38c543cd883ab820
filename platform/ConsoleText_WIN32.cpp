#include "platform/ConsoleText.h"

#include "platform/WindowsText_WIN32.h"
#include "vrk/util/StringConvert.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace vantorel::platform {
namespace {

// `wide` in `codePage`; empty when a character has no form there (nothing is replaced by a
// look-alike or by "?").
std::optional<std::string> inCodePage(const std::wstring& wide, UINT codePage) {
    if (wide.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int length = static_cast<int>(wide.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultPointer = &usedDefault;
    int needed =
        ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, usedDefaultPointer);
    if (needed <= 0 &&
        (::GetLastError() == ERROR_INVALID_FLAGS || ::GetLastError() == ERROR_INVALID_PARAMETER)) {
        // Some code pages (GB18030, the ISO-2022 ones) take neither the flag nor the question; every
        // character has a form in them.
        flags = 0;
        usedDefaultPointer = nullptr;
        needed = ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    }
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string text(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide.data(), length, text.data(), needed, nullptr,
                              usedDefaultPointer) != needed ||
        usedDefault)
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> argumentTextToUtf8(const std::string& text) {
    // commandLineArguments made the arguments UTF-8 already; only text from elsewhere can fail here.
    if (text.find('\0') != std::string::npos || !vrk::StringConvert::isUtf8(text.c_str()))
        return std::nullopt;
    return text;
}

std::string toConsoleEncoding(const std::string& utf8Text) {
    // 0: no console (a detached process); the text then goes out as it is.
    const UINT codePage = ::GetConsoleOutputCP();
    if (codePage == 0 || codePage == CP_UTF8 || utf8Text.empty()) return utf8Text;
    const std::optional<std::wstring> wide = windows::strictUtf16(utf8Text);
    if (!wide) return utf8Text;
    return inCodePage(*wide, codePage).value_or(utf8Text);
}

bool writeToConsole(StandardStream stream, const std::string& utf8Text) {
    const HANDLE console =
        ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for anything but a console: a file, a pipe, the null device.
    if (console == nullptr || console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
        return false;
    const std::optional<std::wstring> wide = windows::strictUtf16(utf8Text);
    if (!wide) return false;
    // Consoles take a limited amount per call; a piece never ends between the two halves of a
    // surrogate pair.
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

}  // namespace vantorel::platform
