#include "client/UploadFileName.h"

#include "util/StringConvert.h"

namespace vantorel {

namespace {

const char* const replacementCharacter = "\xEF\xBF\xBD";
const std::size_t longestCharacter = 8;

// Converts the longest run that converts whole, else one character at a time, else drops a byte.
std::string localToUtf8Replacing(const std::string& text, const std::locale& locale) {
    std::string whole = vrk::StringConvert::localToUtf8(text, locale);
    if (!whole.empty() || text.empty()) return whole;
    std::string converted;
    for (std::size_t position = 0; position < text.size();) {
        std::size_t length = 1;
        std::string character;
        for (; length <= longestCharacter && position + length <= text.size(); ++length) {
            character = vrk::StringConvert::localToUtf8(text.substr(position, length), locale);
            if (!character.empty()) break;
        }
        if (character.empty()) {
            converted += replacementCharacter;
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

std::string uploadNameOf(const std::string& path) {
    return localToUtf8Replacing(lastPathComponent(path), vrk::StringConvert::userLocale());
}

}  // namespace vantorel
