#ifndef VRK_UTIL_CODEPAGE_H
#define VRK_UTIL_CODEPAGE_H

// The library's own (not installed): text in the system's code pages, the local encoding of Windows.
// On POSIX systems there are none: the local text of the classic locale is UTF-8 and every call
// here gives nothing. On Windows `codePage` is a code page number (CP_ACP, CP_UTF8, 936, ...).

#include <optional>
#include <string>

namespace vrk::codepage {

/// The code page of the classic ("C") locale's text: Windows' ANSI code page (GetACP()); nothing
/// when that text is UTF-8 (POSIX, or Windows set to UTF-8).
std::optional<unsigned> classicCodePage();

/// `text` in `codePage` as UTF-16. `strict`: nothing when a byte sequence is not valid there (an
/// incomplete one at the end included); otherwise such bytes become U+FFFD. Nothing for text of
/// more than INT_MAX bytes, and always on POSIX.
std::optional<std::u16string> toUtf16(const std::string& text, unsigned codePage, bool strict);

/// UTF-16 `text` in `codePage`: nothing when a character has no form there (no look-alike and no "?"
/// stands in for it). Code pages that cannot say (UTF-8, GB18030, the ISO-2022 ones) have a form for
/// every character; UTF-8 gives U+FFFD for half a surrogate pair. Nothing for text of more than
/// INT_MAX units, and always on POSIX.
std::optional<std::string> fromUtf16(const std::u16string& text, unsigned codePage);

}  // namespace vrk::codepage

#endif  // VRK_UTIL_CODEPAGE_H
