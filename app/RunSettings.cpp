/*
 * Splits the -config text into pieces and makes settings or warnings of them. parseRunSettings and
 * runSettingsWarnings both take their pieces from piecesOf, which converts and trims first, but
 * they judge a piece separately: a change to the rules in storePiece needs the same change in the
 * warnings. firstInvalidByte works on the unconverted text and tells where conversion fails.
 */
#include "app/RunSettings.h"

#include "platform/ConsoleText.h"

#include <map>

namespace vantorel {
namespace {

// Text that is not valid in the console's encoding gives no settings.
std::string toUtf8(const std::string& localText) {
    return platform::argumentTextToUtf8(localText).value_or("");
}

std::string trimBlanksAndQuotes(const std::string& text) {
    const char* const trimmed = " \"";
    const std::size_t first = text.find_first_not_of(trimmed);
    // A text of nothing but blanks and quotes loses its blanks and keeps its quotes: a quote, a
    // blank and a quote become two quotes, which are then stored as a bare key.
    if (first == std::string::npos) {
        std::string rest;
        for (char character : text) {
            if (character != ' ') {
                rest += character;
            }
        }
        return rest;
    }
    const std::size_t last = text.find_last_not_of(trimmed);
    return text.substr(first, last - first + 1);
}

std::string withoutDashes(const std::string& text) {
    std::string result;
    for (char character : text) {
        if (character != '-') {
            result += character;
        }
    }
    return result;
}

void storePiece(const std::string& piece, RunSettings& settings) {
    const std::size_t equals = piece.find('=');
    if (equals == 0) {
        return;
    }
    if (equals == std::string::npos) {
        // The key loses its dashes but the value keeps them: "-a-b" is stored as "ab" with the
        // value "-a-b".
        settings[withoutDashes(piece)] = piece;
        return;
    }
    // Splitting at the first "=" leaves later ones in the value: "a=b=c" gives "a" the value
    // "b=c".
    settings[withoutDashes(piece.substr(0, equals))] = piece.substr(equals + 1);
}

// The -config text converted, trimmed and split at every ";", empty pieces kept.
std::vector<std::string> piecesOf(const std::string& configText) {
    const std::string text = trimBlanksAndQuotes(toUtf8(configText));
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Yields at least one piece: an empty text gives one empty piece, and "a;;b" gives "a", "" and
    // "b".
    while (true) {
        const std::size_t separator = text.find(';', start);
        pieces.push_back(
            text.substr(start, separator == std::string::npos ? std::string::npos : separator - start));
        if (separator == std::string::npos) return pieces;
        start = separator + 1;
    }
}

}  // namespace

std::optional<std::size_t> firstInvalidByte(const std::string& text) {
    if (platform::argumentTextToUtf8(text)) return std::nullopt;
    // No encoding in use has characters longer than this many bytes.
    const std::size_t longestCharacter = 8;
    for (std::size_t position = 0; position < text.size();) {
        std::size_t length = 1;
        // Grows the candidate until it converts by itself. For a three-byte UTF-8 character
        // lengths 1 and 2 fail and 3 converts, so the position moves on by 3.
        while (length <= longestCharacter && position + length <= text.size() &&
               !platform::argumentTextToUtf8(text.substr(position, length)))
            ++length;
        if (length > longestCharacter || position + length > text.size()) return position;
        position += length;
    }
    // Reached when the parts convert one by one though the whole text does not; the offset is then
    // the text's length.
    return text.size();
}

RunSettings parseRunSettings(const std::string& configText) {
    RunSettings settings;
    for (const std::string& piece : piecesOf(configText)) storePiece(piece, settings);
    return settings;
}

std::vector<std::string> runSettingsWarnings(const std::string& configText) {
    std::vector<std::string> warnings;
    const std::vector<std::string> pieces = piecesOf(configText);
    // Also the case of text that does not convert, which piecesOf turns into one empty piece.
    if (pieces.size() == 1 && pieces[0].empty()) return warnings;
    std::map<std::string, std::size_t> seen;  // key -> piece that gave it first
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string& piece = pieces[index];
        const std::string where = "piece " + std::to_string(index + 1) + " of -config";
        const std::size_t equals = piece.find('=');
        if (piece.empty()) {
            warnings.push_back("the " + where +
                               " is empty (\";;\" or a \";\" at an end); it is stored as a "
                               "setting with an empty key");
            continue;
        }
        if (equals == 0) {
            warnings.push_back("the " + where + " starts with \"=\" (no key); it is skipped");
            continue;
        }
        if (equals == std::string::npos)
            warnings.push_back("the " + where +
                               " has no \"=\"; it is stored as a key whose value is the piece "
                               "itself (not shown)");
        const std::string key = withoutDashes(equals == std::string::npos ? piece : piece.substr(0, equals));
        // An existing entry is left alone by emplace, so repeats are reported against the first
        // piece: with "a=1;a=2;a=3" the last warning names pieces 1 and 3.
        const auto earlier = seen.emplace(key, index + 1);
        // A bare key is not named: it may be a password typed without its "password=".
        if (!earlier.second && equals != std::string::npos)
            warnings.push_back("the key \"" + key + "\" is given more than once in -config (pieces " +
                               std::to_string(earlier.first->second) + " and " + std::to_string(index + 1) +
                               "); the last value is used");
        else if (!earlier.second)
            warnings.push_back("the " + where + " repeats the key of piece " +
                               std::to_string(earlier.first->second) + "; the last value is used");
    }
    return warnings;
}

}  // namespace vantorel
