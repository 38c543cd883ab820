#ifndef VRK_UTIL_STRINGCONVERT_H
#define VRK_UTIL_STRINGCONVERT_H

#include <locale>
#include <string>

namespace vrk {

/// Conversions between the user's locale encoding, UTF-8 and the library's wide strings
/// (`std::u16string`, UTF-16 code units), a strict UTF-8 test, and the user's locale. Every operation is
/// static and re-entrant; the only state is the user's locale, cached on first use.
///
/// Characters outside U+0000..U+FFFF travel as UTF-16 surrogate pairs in both directions.
///
/// The local encoding is the codeset of the locale handed in. A locale whose character handling is
/// "C"/"POSIX" stands for the system's own local encoding:
/// - Linux and other POSIX systems: UTF-8 (no LANG set, as in services and CI).
/// - Windows: the ANSI code page (`GetACP()`: 936, GBK, on a Chinese system; 1252 on a Western one;
///   UTF-8 where the system is set to it), converted with `MultiByteToWideChar` and
///   `WideCharToMultiByte`. The C++ library there (MinGW's) builds no locale but "C", so
///   `userLocale()` is the classic locale and local text is always in the ANSI code page; a character
///   that has no form in it makes `wstringToLocal` fail (nothing is replaced by a look-alike or "?").
class StringConvert {
  public:
    StringConvert() = delete;

    /// The user's preferred locale: the one the environment names (the "" locale: `LC_ALL`, the
    /// `LC_*` categories, `LANG`), whose narrow/wide conversion defines the console's encoding; the
    /// classic "C" locale when the environment names a locale that is not installed, or the "" locale
    /// cannot be built for any other reason (always on Windows, see above). Looked up once, on the
    /// first call, and kept for the rest of the process (building it reads the locale files): later
    /// changes to the environment are not seen. Safe to call from any thread; never throws. The
    /// returned copy shares the cached locale's facets.
    static std::locale userLocale() noexcept;

    /// True when `text` (zero-terminated; null and empty count as valid) is strictly well-formed
    /// UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF. Never reads past the
    /// terminator.
    static bool isUtf8(const char* text);

    /// Converts `text` from the encoding of `locale` to a wide string. The result ends at the first
    /// zero character. Returns the empty string when the text cannot be converted completely.
    static std::u16string localToWstring(const std::string& text, const std::locale& locale);

    /// Converts `text` to the encoding of `locale`. The result ends at the first zero byte. Returns
    /// the empty string when the text cannot be converted completely, among others when it holds
    /// half a surrogate pair (which no encoding can show).
    static std::string wstringToLocal(const std::u16string& text, const std::locale& locale);

    /// `wstringToUtf8(localToWstring(text, locale))`.
    static std::string localToUtf8(const std::string& text, const std::locale& locale);

    /// Decodes UTF-8 leniently: overlong forms and encoded surrogates are accepted and give their
    /// value; values above U+FFFF become surrogate pairs. Throws `std::range_error("bad conversion")`
    /// for a stray continuation byte, a bad continuation byte, a sequence cut off by the end, or a value
    /// above U+10FFFF; no partial result is returned.
    static std::u16string utf8ToWstring(const std::string& text);

    /// Encodes every unit as UTF-8 (1 to 3 bytes); a high surrogate followed by a low surrogate is
    /// encoded as the 4-byte form of the character they stand for, a lone surrogate as its own 3-byte
    /// form. Never fails; no byte-order mark.
    static std::string wstringToUtf8(const std::u16string& text);

    /// Appends the UTF-8 form of `codePoint` to `out`: 1 byte up to U+007F, 2 up to U+07FF, 3 up to
    /// U+FFFF, 4 up to U+10FFFF. A surrogate value (U+D800..U+DFFF) gets its own 3-byte form, as a lone
    /// surrogate does in `wstringToUtf8`; a value above U+10FFFF is appended as U+FFFD (the replacement
    /// character). Never fails for any value.
    static void appendUtf8(std::string& out, char32_t codePoint);
};

}  // namespace vrk

#endif  // VRK_UTIL_STRINGCONVERT_H
