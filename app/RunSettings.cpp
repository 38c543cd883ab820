/*
 * Turns the option text into a map: convert, trim the ends, cut at semicolons, store each piece.
 * Nothing can be escaped, so a value can't hold a semicolon. firstInvalidByte stands apart from
 * that path and locates the place where the same conversion fails.
 */
#include "app/RunSettings.h"

#include "platform/ConsoleText.h"

namespace vantorel {
namespace {

// Text that is not valid in the console's encoding gives no settings.
std::string toUtf8(const std::string& localText) {
    return platform::argumentTextToUtf8(localText).value_or("");
}

std::string trimBlanksAndQuotes(const std::string& text) {
    const char* const trimmed = " \"";
    const std::size_t first = text.find_first_not_of(trimmed);
    // Text of nothing but blanks and quotes loses only its blanks: quote, blank, quote becomes two
    // quotes.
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
        // Only the key loses its dashes: "-a-b" is stored as "ab" -> "-a-b".
        settings[withoutDashes(piece)] = piece;
        return;
    }
    // Any later "=" stays in the value: "-x-y=1=2" gives "xy" -> "1=2".
    settings[withoutDashes(piece.substr(0, equals))] = piece.substr(equals + 1);
}

}  // namespace

std::optional<std::size_t> firstInvalidByte(const std::string& text) {
    if (platform::argumentTextToUtf8(text)) return std::nullopt;
    // No encoding in use has characters longer than this many bytes.
    const std::size_t longestCharacter = 8;
    // Grows a slice from one byte until it converts, then steps past it. On a UTF-8 console, "a",
    // a two-byte "é" and a byte FF move the position to 1, then 3, where no slice converts, so 3
    // is returned.
    for (std::size_t position = 0; position < text.size();) {
        std::size_t length = 1;
        while (length <= longestCharacter && position + length <= text.size() &&
               !platform::argumentTextToUtf8(text.substr(position, length)))
            ++length;
        if (length > longestCharacter || position + length > text.size()) return position;
        position += length;
    }
    // Here each slice converted alone though the whole text did not, so no single byte can be
    // named.
    return text.size();
}

RunSettings parseRunSettings(const std::string& configText) {
    const std::string text = trimBlanksAndQuotes(toUtf8(configText));
    RunSettings settings;
    std::size_t start = 0;
    while (true) {
        const std::size_t separator = text.find(';', start);
        // Pieces aren't trimmed: "a=1; b=2" gives the key " b", and "a=1;" ends with an empty
        // piece stored as "" -> "".
        storePiece(text.substr(start, separator == std::string::npos ? std::string::npos : separator - start),
                   settings);
        if (separator == std::string::npos) {
            break;
        }
        start = separator + 1;
    }
    return settings;
}

}  // namespace vantorel
