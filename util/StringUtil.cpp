#include "vrk/util/StringUtil.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vrk {

namespace {

bool isSeparator(char character) { return character == '/' || character == '\\'; }

// Reads exactly `length` bytes from both pointers with no terminator check, so callers must
// compare sizes first. `startsWith` and `endsWith` do this before calling; in `endsWith` the same
// test keeps the size subtraction from wrapping.
bool equalBytes(const char* first, const char* second, std::size_t length, bool ignoreCase) {
    for (std::size_t index = 0; index < length; ++index) {
        const bool same = ignoreCase
                              ? StringUtil::asciiLower(first[index]) == StringUtil::asciiLower(second[index])
                              : first[index] == second[index];
        if (!same) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> reservedResult(std::uint32_t maxSplits) {
    std::vector<std::string> result;
    // Capacity is only a starting size: kept delimiters can push the entry count past it. Widening
    // before the addition keeps the largest 32-bit `maxSplits` from wrapping to 0 where `size_t`
    // is 64 bits.
    result.reserve(maxSplits != 0 ? static_cast<std::size_t>(maxSplits) + 1 : 10);
    return result;
}

// Copies one path component (up to and including its separator, written as '/') from path[index].
void copyComponent(const std::string& path, std::size_t& index, char* destination, std::size_t& length,
                   bool makeLowerCase) {
    while (index < path.size()) {
        const char character = path[index++];
        if (isSeparator(character)) {
            destination[length++] = '/';
            return;
        }
        destination[length++] = makeLowerCase ? StringUtil::asciiLower(character) : character;
    }
}

}  // namespace

const std::string& StringUtil::blanks() {
    // Built on the first call and kept afterwards, so callers may hold the reference, and code
    // that runs during static initialisation still finds it constructed.
    static const std::string kBlanks = " \t\r\n";
    return kBlanks;
}

// Shifts by the distance between the two letter ranges: 'e' is 4 past 'a' and becomes 'E', 4 past
// 'A'. Bytes of 0x80 and above fall outside the range test whether `char` is signed or not, so
// UTF-8 sequences pass through intact.
char StringUtil::asciiUpper(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

char StringUtil::asciiLower(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

bool StringUtil::startsWith(const std::string& text, const std::string& prefix, bool ignoreCase) {
    if (prefix.empty() || prefix.size() > text.size()) {
        return false;
    }
    return equalBytes(text.data(), prefix.data(), prefix.size(), ignoreCase);
}

bool StringUtil::endsWith(const std::string& text, const std::string& suffix, bool ignoreCase) {
    if (suffix.empty() || suffix.size() > text.size()) {
        return false;
    }
    return equalBytes(text.data() + (text.size() - suffix.size()), suffix.data(), suffix.size(), ignoreCase);
}

bool StringUtil::match(const std::string& text, const std::string& pattern, bool caseSensitive) {
    std::string subject = text;
    std::string wildcardPattern = pattern;
    if (!caseSensitive) {
        toLowerCase(subject);
        toLowerCase(wildcardPattern);
    }
    const std::size_t none = std::string::npos;
    std::size_t textPosition = 0;
    std::size_t patternPosition = 0;
    std::size_t wildcard = none;
    while (textPosition < subject.size() && patternPosition < wildcardPattern.size()) {
        if (wildcardPattern[patternPosition] == '*') {
            wildcard = patternPosition++;
            if (patternPosition == wildcardPattern.size()) {
                textPosition = subject.size();  // a final '*' swallows the rest
            } else {
                // Skips to the first byte that can start the literal after the '*'. If there is
                // none, the text is used up and the loop ends with that literal still unmatched.
                while (textPosition < subject.size() &&
                       subject[textPosition] != wildcardPattern[patternPosition]) {
                    ++textPosition;
                }
            }
        } else if (wildcardPattern[patternPosition] == subject[textPosition]) {
            ++textPosition;
            ++patternPosition;
        } else if (wildcard != none) {
            // With "*ab" against "aab", the first 'a' matches and then 'b' meets the second 'a'.
            // The pattern returns to '*', which finds that second 'a' and goes on to match "ab".
            // Clearing `wildcard` is harmless because the next pass reads the '*' and records it
            // again.
            patternPosition = wildcard;  // try the wildcard again from the current text position
            wildcard = none;
        } else {
            return false;
        }
    }
    // The loop can stop with a '*' unread when the text runs out first: "abc" against "abc*"
    // leaves one pattern byte, which matches the empty run.
    const std::size_t patternLeft = wildcardPattern.size() - patternPosition;
    return textPosition == subject.size() &&
           (patternLeft == 0 || (patternLeft == 1 && wildcardPattern[patternPosition] == '*'));
}

std::string StringUtil::replaceAll(const std::string& source, const std::string& search,
                                   const std::string& replacement) {
    if (search.empty()) {
        return source;
    }
    std::string result = source;
    std::size_t position = 0;
    while ((position = result.find(search, position)) != std::string::npos) {
        result.replace(position, search.size(), replacement);
        // Steps over the inserted text. Without this, replacing "a" with "aa" would find its own
        // output forever.
        position += replacement.size();
    }
    return result;
}

std::vector<std::string> StringUtil::split(const std::string& text, const std::string& delimiters,
                                           std::uint32_t maxSplits, bool keepDelimiters) {
    std::vector<std::string> result = reservedResult(maxSplits);
    const std::size_t none = std::string::npos;
    std::size_t start = 0;
    std::uint32_t splits = 0;
    std::size_t position;
    do {
        // `start` is `npos` once only delimiters were left after the last field. `position` then
        // equals `start`, so nothing is added and the loop ends: "a," gives just "a". An empty
        // text has `start` 0 and `position` `npos`, which yields its single empty entry.
        position = start == none ? none : text.find_first_of(delimiters, start);
        if (position == start) {
            // a delimiter right at the start of a field: no empty entry
        } else if (position == none || (maxSplits != 0 && splits == maxSplits)) {
            result.push_back(text.substr(start));
            break;
        } else {
            result.push_back(text.substr(start, position - start));
            if (keepDelimiters) {
                // Takes the whole run, not one byte: "a, b" split at ", " gives "a", ", " and "b".
                // A run reaching the end of the text is kept too.
                const std::size_t runEnd = text.find_first_not_of(delimiters, position);
                result.push_back(text.substr(position, runEnd == none ? none : runEnd - position));
            }
        }
        start = position == none ? none : text.find_first_not_of(delimiters, position + 1);
        ++splits;
    } while (position != none);
    return result;
}

std::vector<std::string> StringUtil::tokenise(const std::string& text, const std::string& delimiters,
                                              const std::string& quoteDelimiters, std::uint32_t maxSplits) {
    std::vector<std::string> result = reservedResult(maxSplits);
    const std::size_t none = std::string::npos;
    const std::string allDelimiters = delimiters + quoteDelimiters;
    bool quoted = false;
    char quote = '\0';
    std::size_t start = 0;
    std::uint32_t splits = 0;
    while (start != none) {
        // Inside quotes only the byte that opened the section can end it, so other quote
        // characters are ordinary text there. For `a "b c" d` split at spaces, the tokens are `a`,
        // `b c` and `d`.
        const std::size_t position =
            quoted ? text.find(quote, start) : text.find_first_of(allDelimiters, start);
        if (position == start) {
            if (quoteDelimiters.find(text[position]) != none) {
                quoted = true;  // an opening quote (also after an empty quoted section)
                quote = text[position];
            }
        } else if (position == none || (maxSplits != 0 && splits == maxSplits)) {
            result.push_back(text.substr(start));
            break;
        } else {
            result.push_back(text.substr(start, position - start));
            quoted = false;
        }
        start = position + 1;
        // Delimiters are skipped only outside quotes, so blanks right after an opening quote stay
        // in the token.
        if (!quoted) {
            start = text.find_first_not_of(delimiters, start);
        }
        ++splits;
    }
    return result;
}

void StringUtil::trim(std::string& text, bool left, bool right) {
    if (right) {
        // A text of blanks only has no last kept byte and is erased from 0, leaving it empty for
        // the left pass.
        const std::size_t last = text.find_last_not_of(blanks());
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (left) {
        const std::size_t first = text.find_first_not_of(blanks());
        text.erase(0, first == std::string::npos ? text.size() : first);
    }
}

void StringUtil::toLowerCase(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), asciiLower);
}

void StringUtil::toUpperCase(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(), asciiUpper);
}

void StringUtil::toTitleCase(std::string& text) {
    // Other letters keep their case: "hELLO wORLD" becomes "HELLO WORLD".
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (index == 0 || text[index - 1] == ' ') {
            text[index] = asciiUpper(text[index]);
        }
    }
}

std::string StringUtil::normalizeFilePath(const std::string& path, bool makeLowerCase) {
    // Every byte is copied at most once, so the result never outgrows the input.
    constexpr std::size_t kStackBytes = 1024;
    std::array<char, kStackBytes> stackBuffer;
    std::unique_ptr<char[]> heapBuffer;
    char* destination = stackBuffer.data();
    // Shorter paths are built on the stack; the heap buffer is released by its owner on return.
    if (path.size() >= kStackBytes) {
        heapBuffer.reset(new char[path.size() + 1]);
        destination = heapBuffer.get();
    }
    std::size_t length = 0;           // bytes written to destination
    std::size_t protectedLength = 0;  // leading "../" components that can no longer be removed
    std::size_t index = 0;
    // Gives a zero byte past the end, so looking ahead is always in bounds. A final ".." without a
    // separator is therefore not a parent step and is copied as a name: "a/.." stays "a/..".
    const auto at = [&path](std::size_t position) { return position < path.size() ? path[position] : '\0'; };
    while (index < path.size()) {
        const char character = path[index];
        if (isSeparator(character)) {
            ++index;
        } else if (character == '.' && isSeparator(at(index + 1))) {
            index += 2;
        } else if (character == '.' && at(index + 1) == '.' && isSeparator(at(index + 2)) &&
                   length > protectedLength) {
            // Drops the trailing '/' first, then the name before it, stopping at the previous '/'
            // or the protected prefix. For "a/b/../c", the output "a/b/" shrinks from 4 bytes to
            // 2, and "c" then makes "a/c".
            do {
                --length;
            } while (length > protectedLength && destination[length - 1] != '/');
            index += 3;
        } else {
            if (character == '.' && at(index + 1) == '.' && isSeparator(at(index + 2))) {
                // Reached only when nothing removable is left, so the three bytes copied next
                // extend the protected prefix exactly. In "../a/../../b" the first "../" is
                // protected, "a/" cancels, and the next "../" is protected too, giving "../../b".
                protectedLength += 3;
            }
            copyComponent(path, index, destination, length, makeLowerCase);
        }
    }
    const char* begin = destination;
    return std::string(begin, std::find(begin, begin + length, '\0'));
}

std::string StringUtil::standardisePath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    // The empty test must come first, since `back()` on an empty string is undefined.
    if (result.empty() || result.back() != '/') {
        result.push_back('/');
    }
    return result;
}

// Works on a converted copy, so "dir\sub\file" gives "dir/sub/" and "file"; a name ending in a
// separator gives an empty base name. `path` must not be the same string as `qualifiedName`,
// because it is cleared before the input is read when there is no separator.
void StringUtil::splitFilename(const std::string& qualifiedName, std::string& baseName, std::string& path) {
    std::string name = qualifiedName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::size_t separator = name.find_last_of('/');
    if (separator == std::string::npos) {
        path.clear();
        baseName = qualifiedName;
        return;
    }
    baseName = name.substr(separator + 1);
    path = name.substr(0, separator + 1);
}

// "archive.tar.gz" gives "archive.tar" and "gz", and ".profile" gives an empty base name.
// `extension` is written before `fileName` is read for the last time, so those two must be
// different strings.
void StringUtil::splitBaseFilename(const std::string& fileName, std::string& baseName,
                                   std::string& extension) {
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) {
        extension.clear();
        baseName = fileName;
        return;
    }
    extension = fileName.substr(dot + 1);
    baseName = fileName.substr(0, dot);
}

void StringUtil::splitFullFilename(const std::string& qualifiedName, std::string& baseName,
                                   std::string& extension, std::string& path) {
    std::string name;
    // The directory has to come off first: a dot in it, as in "a.b/c", would otherwise be taken
    // for the start of an extension.
    splitFilename(qualifiedName, name, path);
    splitBaseFilename(name, baseName, extension);
}

}  // namespace vrk
