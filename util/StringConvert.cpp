#include "vrk/util/StringConvert.h"

#include "vrk/util/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vrk {

namespace {

using WideFacet = std::codecvt<wchar_t, char, std::mbstate_t>;

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

enum class Utf8Rules { Strict, Lenient };

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool isSurrogate(std::uint32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// Length of the sequence a lead byte starts and the value bits it carries; 0 for a byte that cannot
// start one. The lenient rules also take the old 5- and 6-byte leads.
std::size_t sequenceLength(unsigned char lead, Utf8Rules rules, std::uint32_t& bits) {
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        bits = lead & 0x1F;
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        bits = lead & 0x0F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        bits = lead & 0x07;
        return 4;
    }
    if (rules == Utf8Rules::Lenient && lead >= 0xF8) {
        bits = lead & 0x03;
        return lead <= 0xFB ? 5 : 6;
    }
    return 0;
}

std::uint32_t shortestLength(std::uint32_t value) {
    if (value < 0x80) return 1;
    if (value < 0x800) return 2;
    if (value < 0x10000) return 3;
    return 4;
}

// Decodes the sequence starting at data[position]; advances position past it. Returns nothing when
// the sequence breaks the rules.
std::optional<std::uint32_t> decodeSequence(const unsigned char* data, std::size_t size,
                                            std::size_t& position, Utf8Rules rules) {
    std::uint32_t value = 0;
    const std::size_t length = sequenceLength(data[position], rules, value);
    if (length == 0 || size - position < length) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const unsigned char byte = data[position + index];
        if (!isContinuation(byte)) {
            return std::nullopt;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    if (value > kMaxCodePoint) {
        return std::nullopt;
    }
    if (rules == Utf8Rules::Strict && (isSurrogate(value) || shortestLength(value) != length)) {
        return std::nullopt;
    }
    position += length;
    return value;
}

void appendUtf16(std::u16string& out, std::uint32_t value) {
    if (value < 0x10000) {
        out.push_back(static_cast<char16_t>(value));
        return;
    }
    value -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
}

std::optional<std::u16string> decodeUtf8(const std::string& text, Utf8Rules rules) {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::u16string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::optional<std::uint32_t> value = decodeSequence(data, text.size(), position, rules);
        if (!value) {
            return std::nullopt;
        }
        appendUtf16(out, *value);
    }
    return out;
}

// Code points of UTF-16 text: pairs are joined, lone surrogates stand for themselves.
std::vector<std::uint32_t> codePoints(const std::u16string& text) {
    std::vector<std::uint32_t> points;
    points.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const std::uint32_t unit = text[index];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && index + 1 < text.size() && text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[index + 1] - 0xDC00));
            ++index;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

bool hasUnpairedSurrogate(const std::u16string& text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (index + 1 == text.size() || text[index + 1] < 0xDC00 || text[index + 1] > 0xDFFF) return true;
            ++index;
        }
    }
    return false;
}

// The "C"/"POSIX" character handling only knows ASCII; such a locale stands for the system's own
// local encoding (see classicLocalToWstring).
bool hasClassicCharacterHandling(const std::locale& locale) {
    const std::string name = locale.name();
    if (name == "C" || name == "POSIX") {
        return true;
    }
    return name.find("LC_CTYPE=C;") != std::string::npos || name.find("LC_CTYPE=POSIX;") != std::string::npos;
}

template <class Char>
std::basic_string<Char> upToFirstZero(const Char* data, std::size_t length) {
    std::size_t end = 0;
    while (end < length && data[end] != Char{0}) {
        ++end;
    }
    return std::basic_string<Char>(data, end);
}

// Local text of a locale with the classic character handling: on Windows the ANSI code page (see
// CodePage.h), on other systems UTF-8 (services and CI run without LANG; their text is UTF-8).
std::u16string classicLocalToWstring(const std::string& text) {
    if (const std::optional<unsigned> codePage = codepage::classicCodePage()) {
        const std::optional<std::u16string> wide = codepage::toUtf16(text, *codePage, true);
        return wide ? upToFirstZero(wide->data(), wide->size()) : std::u16string();
    }
    const std::optional<std::u16string> wide = decodeUtf8(text, Utf8Rules::Strict);
    return wide ? upToFirstZero(wide->data(), wide->size()) : std::u16string();
}

std::string wstringToClassicLocal(const std::u16string& text) {
    if (const std::optional<unsigned> codePage = codepage::classicCodePage()) {
        const std::optional<std::string> local = codepage::fromUtf16(text, *codePage);
        return local ? upToFirstZero(local->data(), local->size()) : std::string();
    }
    const std::string utf8 = StringConvert::wstringToUtf8(text);
    return upToFirstZero(utf8.data(), utf8.size());
}

}  // namespace

std::locale StringConvert::userLocale() noexcept {
    static const std::locale locale = []() noexcept {
        try {
            return std::locale("");
        } catch (...) {
            // An environment naming a locale that is not installed, or a C++ library that knows only
            // "C" (MinGW's on Windows): its text is taken as the "C" locale's, the system's own
            // local encoding.
            return std::locale::classic();
        }
    }();
    return locale;
}

bool StringConvert::isUtf8(const char* text) {
    if (text == nullptr) {
        return true;
    }
    const std::string bytes(text);
    return decodeUtf8(bytes, Utf8Rules::Strict).has_value();
}

std::u16string StringConvert::localToWstring(const std::string& text, const std::locale& locale) {
    if (hasClassicCharacterHandling(locale)) {
        return classicLocalToWstring(text);
    }
    // A byte never yields more than one wide character, so n + 1 characters always hold the text and
    // a terminating zero.
    const WideFacet& facet = std::use_facet<WideFacet>(locale);
    std::vector<wchar_t> converted(text.size() + 1, L'\0');
    std::mbstate_t state{};
    const char* fromNext = nullptr;
    wchar_t* toNext = nullptr;
    const auto result = facet.in(state, text.data(), text.data() + text.size(), fromNext, converted.data(),
                                 converted.data() + converted.size(), toNext);
    // A sequence cut off at the end may be swallowed into the conversion state; that is incomplete too.
    if (result != std::codecvt_base::ok || fromNext != text.data() + text.size() || !std::mbsinit(&state)) {
        return std::u16string();
    }
    std::u16string wide;
    wide.reserve(static_cast<std::size_t>(toNext - converted.data()));
    // A 32-bit wchar_t holds code points, a 16-bit one (Windows) UTF-16 units, whose pairs pass
    // through unit by unit.
    for (const wchar_t* character = converted.data(); character != toNext && *character != L'\0';
         ++character) {
        const auto value = static_cast<std::uint32_t>(*character);
        if (value > kMaxCodePoint) {
            return std::u16string();
        }
        appendUtf16(wide, value);
    }
    return wide;
}

std::string StringConvert::wstringToLocal(const std::u16string& text, const std::locale& locale) {
    // Half a pair is no character at all: no encoding has a form for it (UTF-8 least of all).
    if (hasUnpairedSurrogate(text)) return std::string();
    if (hasClassicCharacterHandling(locale)) {
        return wstringToClassicLocal(text);
    }
    // The facet takes what wchar_t holds: UTF-16 units where it has 16 bits, code points otherwise.
    std::vector<wchar_t> wide;
    if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
        wide.assign(text.begin(), text.end());
    } else {
        const std::vector<std::uint32_t> points = codePoints(text);
        wide.assign(points.begin(), points.end());
    }
    // Room for the widest local form of every character (the facet's maximum, at least two bytes
    // each), so multi-byte locales such as UTF-8 ones convert as well as two-byte code pages.
    const WideFacet& facet = std::use_facet<WideFacet>(locale);
    const std::size_t bytesPerCharacter =
        std::max<std::size_t>(2, static_cast<std::size_t>(facet.max_length()));
    std::vector<char> converted(wide.size() * bytesPerCharacter + 2, '\0');
    std::mbstate_t state{};
    const wchar_t* fromNext = nullptr;
    char* toNext = nullptr;
    const auto result = facet.out(state, wide.data(), wide.data() + wide.size(), fromNext, converted.data(),
                                  converted.data() + converted.size(), toNext);
    if (result != std::codecvt_base::ok || fromNext != wide.data() + wide.size()) {
        return std::string();
    }
    return upToFirstZero(converted.data(), static_cast<std::size_t>(toNext - converted.data()));
}

std::string StringConvert::localToUtf8(const std::string& text, const std::locale& locale) {
    return wstringToUtf8(localToWstring(text, locale));
}

std::u16string StringConvert::utf8ToWstring(const std::string& text) {
    std::optional<std::u16string> wide = decodeUtf8(text, Utf8Rules::Lenient);
    if (!wide) {
        throw std::range_error("bad conversion");
    }
    return std::move(*wide);
}

std::string StringConvert::wstringToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const std::uint32_t point : codePoints(text)) {
        appendUtf8(out, point);
    }
    return out;
}

void StringConvert::appendUtf8(std::string& out, char32_t codePoint) {
    const std::uint32_t value = codePoint <= kMaxCodePoint ? codePoint : 0xFFFD;
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | (value >> 6)),
                              static_cast<char>(0x80 | (value & 0x3F))};
        out.append(bytes, sizeof(bytes));
    } else if (value < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | (value >> 12)),
                              static_cast<char>(0x80 | ((value >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (value & 0x3F))};
        out.append(bytes, sizeof(bytes));
    } else {
        const char bytes[] = {
            static_cast<char>(0xF0 | (value >> 18)), static_cast<char>(0x80 | ((value >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((value >> 6) & 0x3F)), static_cast<char>(0x80 | (value & 0x3F))};
        out.append(bytes, sizeof(bytes));
    }
}

}  // namespace vrk
