/*
 * Turns the last component of a path into UTF-8 for the service, marking what does not convert
 * instead of failing. An empty result stands for a failed conversion, so empty input is told apart
 * from it.
 */
#include "client/UploadFileName.h"

#include "platform/ConsoleText.h"

namespace vantorel {

namespace {

const char* const replacementCharacter = "\xEF\xBF\xBD";
const std::size_t longestCharacter = 8;

std::string toUtf8(const std::string& text) { return platform::argumentTextToUtf8(text).value_or(""); }

// Converts the longest run that converts whole, else one character at a time, else drops a byte.
std::string toUtf8Replacing(const std::string& text) {
    std::string whole = toUtf8(text);
    if (!whole.empty() || text.empty()) return whole;
    std::string converted;
    for (std::size_t position = 0; position < text.size();) {
        std::size_t length = 1;
        std::string character;
        // Lengths grow from one byte until something converts, so the shortest convertible run at
        // this position is taken.
        for (; length <= longestCharacter && position + length <= text.size(); ++length) {
            character = toUtf8(text.substr(position, length));
            if (!character.empty()) break;
        }
        if (character.empty()) {
            converted += replacementCharacter;
            // Only one byte is given up, so a valid character starting at the next byte is still
            // found.
            ++position;
        } else {
            converted += character;
            position += length;
        }
    }
    return converted;
}

}  // namespace

std::string lastPathComponent(const std::string& path) {
    std::string::size_type separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string uploadNameOf(const std::string& path) { return toUtf8Replacing(lastPathComponent(path)); }

}  // namespace vantorel
