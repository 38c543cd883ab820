#ifndef VRK_UTIL_STRINGUTIL_H
#define VRK_UTIL_STRINGUTIL_H

#include <cstdint>
#include <string>
#include <vector>

namespace vrk {

/// Text helpers on byte strings: prefix, suffix and wildcard tests, splitting and tokenising, trimming,
/// ASCII case changes and file-path operations. Case handling touches ASCII letters only; every other
/// byte is kept and compared exactly. Stateless; all operations static and re-entrant; none fails.
class StringUtil {
  public:
    StringUtil() = delete;

    /// The blanks `trim` removes: space, tab, carriage return, line feed.
    static const std::string& blanks();

    /// The ASCII upper/lower-case form of one byte; other bytes unchanged.
    static char asciiUpper(char character);
    static char asciiLower(char character);

    /// True when `text` begins with `prefix` (ASCII case ignored when `ignoreCase`). An empty prefix,
    /// or one longer than the text, gives false.
    static bool startsWith(const std::string& text, const std::string& prefix, bool ignoreCase);
    /// True when `text` ends with `suffix` (ASCII case ignored when `ignoreCase`). An empty suffix, or
    /// one longer than the text, gives false.
    static bool endsWith(const std::string& text, const std::string& suffix, bool ignoreCase);

    /// Wildcard match where `*` stands for any run of bytes (the empty run included); no other wildcard
    /// and no escape. Without `caseSensitive` both are lower-cased (ASCII) first. A single greedy pass:
    /// once the pattern is used up it is not retried, so "aba" does not match "*a".
    static bool match(const std::string& text, const std::string& pattern, bool caseSensitive);

    /// A copy of `source` with every occurrence of `search` replaced, left to right, never rescanning
    /// inserted text. An empty `search` returns `source` unchanged.
    static std::string replaceAll(const std::string& source, const std::string& search,
                                  const std::string& replacement);

    /// Splits at any byte of `delimiters`. Empty fields are dropped (adjacent, leading and trailing
    /// delimiters give no empty entry); an empty text gives one empty entry, a text of delimiters only
    /// none. After `maxSplits` splits (0 = unlimited; a leading delimiter counts as one) the rest is one
    /// entry. With `keepDelimiters`, each run of delimiters that ends a field becomes an entry of its own.
    static std::vector<std::string> split(const std::string& text, const std::string& delimiters,
                                          std::uint32_t maxSplits = 0, bool keepDelimiters = false);

    /// Like `split`, but a byte of `quoteDelimiters` opens a quoted section that runs to the next same
    /// byte (or the end), inside which `delimiters` do not split. Quote bytes never appear in tokens.
    /// An empty quoted section's closing quote opens a new section.
    static std::vector<std::string> tokenise(const std::string& text, const std::string& delimiters,
                                             const std::string& quoteDelimiters, std::uint32_t maxSplits = 0);

    /// Removes blanks (see `blanks()`) from the right end and/or the left end of `text`, in place.
    static void trim(std::string& text, bool left = true, bool right = true);

    /// ASCII case changes, in place. `toTitleCase` upper-cases the first byte and every byte that
    /// follows a space (0x20; other blanks do not start a word).
    static void toLowerCase(std::string& text);
    static void toUpperCase(std::string& text);
    static void toTitleCase(std::string& text);

    /// Normalises a relative path: separators (`/` or `\`) are written as `/`, runs of them collapse,
    /// leading ones disappear, `./` components vanish and `dir/../` pairs cancel; leading `../`
    /// components that cannot cancel stay. With `makeLowerCase` every byte is ASCII lower-cased. The
    /// result ends at an embedded zero byte.
    static std::string normalizeFilePath(const std::string& path, bool makeLowerCase);

    /// `path` with every `\` turned into `/` and a `/` appended unless it already ends in one (an empty
    /// path gives "/").
    static std::string standardisePath(const std::string& path);

    /// Splits at the last separator (`\` counts as `/`): `path` gets everything up to and including it,
    /// written with `/`, `baseName` everything after it. Without a separator the path is empty and the
    /// base name is the input unchanged.
    static void splitFilename(const std::string& qualifiedName, std::string& baseName, std::string& path);
    /// Splits at the last `.`: `baseName` before it, `extension` after it (the dot belongs to neither).
    /// Without a dot the extension is empty and the base name is the whole name.
    static void splitBaseFilename(const std::string& fileName, std::string& baseName, std::string& extension);
    /// `splitFilename`, then `splitBaseFilename` of the name part.
    static void splitFullFilename(const std::string& qualifiedName, std::string& baseName,
                                  std::string& extension, std::string& path);
};

}  // namespace vrk

#endif  // VRK_UTIL_STRINGUTIL_H
