#include "vrk/util/CodePage.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>

namespace vrk::codepage {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 units on Windows");

std::optional<unsigned> classicCodePage() {
    const UINT ansi = ::GetACP();
    if (ansi == CP_UTF8) return std::nullopt;
    return ansi;
}

std::optional<std::u16string> toUtf16(const std::string& text, unsigned codePage, bool strict) {
    if (text.empty()) return std::u16string();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    if (::MultiByteToWideChar(codePage, flags, text.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                              needed) != needed)
        return std::nullopt;
    return wide;
}

std::optional<std::string> fromUtf16(const std::u16string& text, unsigned codePage) {
    if (text.empty()) return std::string();
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    // UTF-8 and UTF-7 take neither the flag nor the question, nor do some others (GB18030, the
    // ISO-2022 ones), which say so only when asked; every character has a form in them.
    const bool canTell = codePage != CP_UTF8 && codePage != CP_UTF7;
    DWORD flags = canTell ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultPointer = canTell ? &usedDefault : nullptr;
    int needed =
        ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefaultPointer);
    if (needed <= 0 && canTell &&
        (::GetLastError() == ERROR_INVALID_FLAGS || ::GetLastError() == ERROR_INVALID_PARAMETER)) {
        flags = 0;
        usedDefaultPointer = nullptr;
        needed = ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
    }
    if (needed <= 0 || usedDefault) return std::nullopt;
    std::string converted(static_cast<std::size_t>(needed), '\0');
    if (::WideCharToMultiByte(codePage, flags, wide, length, converted.data(), needed, nullptr,
                              usedDefaultPointer) != needed ||
        usedDefault)
        return std::nullopt;
    return converted;
}

}  // namespace vrk::codepage
