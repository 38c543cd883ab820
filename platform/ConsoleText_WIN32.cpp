#include "platform/ConsoleText.h"

#include "platform/WindowsText_WIN32.h"
#include "vrk/util/CodePage.h"
#include "vrk/util/StringConvert.h"

#include <windows.h>

#include <algorithm>

namespace vantorel::platform {
namespace {

// The console window that `stream` is; null for anything else (a file, a pipe, the null device,
// none at all), for which GetConsoleMode fails.
HANDLE consoleOf(StandardStream stream) {
    const HANDLE handle =
        ::GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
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
    const std::optional<std::u16string> wide = vrk::codepage::toUtf16(utf8Text, CP_UTF8, true);
    if (!wide) return utf8Text;
    return vrk::codepage::fromUtf16(*wide, codePage).value_or(utf8Text);
}

bool isConsole(StandardStream stream) { return consoleOf(stream) != nullptr; }

bool writeToConsole(StandardStream stream, const std::string& utf8Text) {
    const HANDLE console = consoleOf(stream);
    if (console == nullptr) return false;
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
