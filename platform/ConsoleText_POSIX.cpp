/*
 * Converts between the user's locale encoding and UTF-8, and reports no console, so that
 * ConsoleTextBuffer falls back to its byte buffer.
 */
#include "platform/ConsoleText.h"

#include "vrk/util/StringConvert.h"

#include <stdexcept>

namespace vantorel::platform {

std::optional<std::string> argumentTextToUtf8(const std::string& text) {
    // An empty conversion result counts as failure below, so empty text has to be answered first.
    if (text.empty()) return std::string();
    std::string utf8 = vrk::StringConvert::localToUtf8(text, vrk::StringConvert::userLocale());
    if (utf8.empty()) return std::nullopt;
    return utf8;
}

std::string toConsoleEncoding(const std::string& utf8Text) {
    try {
        const std::string local = vrk::StringConvert::wstringToLocal(
            vrk::StringConvert::utf8ToWstring(utf8Text), vrk::StringConvert::userLocale());
        return local.empty() ? utf8Text : local;
    } catch (const std::range_error&) {
        return utf8Text;
    }
}

bool isConsole(StandardStream) { return false; }

bool writeToConsole(StandardStream, const std::string&) { return false; }

}  // namespace vantorel::platform
