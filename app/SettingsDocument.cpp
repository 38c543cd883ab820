#include "app/SettingsDocument.h"

#include "client/JsonSyntax.h"
#include "platform/FileProbe.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Parser.h>

namespace vantorel {

namespace {

const std::string byteOrderMark = "\xEF\xBB\xBF";

// Settings files are small; the bound is the one answers have, so a link to a device that never
// ends, or a FIFO nobody writes, ends the run with a reason instead of holding it up.
const std::size_t largestSettingsFile = 1024 * 1024;

Status settingsFileProblem(std::string message) {
    return Status::failure(Status::SettingInvalid, std::move(message));
}

// The encoding of a file saved as UTF-16 or UTF-32 (Notepad's "Unicode" is UTF-16 with a byte-order
// mark); empty for anything else. Without a mark, a NUL among the first two bytes tells: JSON text
// starts with an ASCII character, which takes a NUL beside it in those encodings.
std::string wideEncodingOf(const std::string& text) {
    const auto startsWith = [&text](const char* bytes, std::size_t count) {
        // The count is passed because some marks hold NUL bytes; text shorter than the mark
        // doesn't match.
        return text.compare(0, count, bytes, count) == 0;
    };
    // UTF-32 goes first: its little-endian mark FF FE 00 00 begins with the UTF-16 mark FF FE.
    if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\xFE\xFF", 4)) return "UTF-32";
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) return "UTF-16 (Notepad's \"Unicode\")";
    // In UTF-16 an opening "{" is 7B 00 or 00 7B, depending on the byte order.
    if (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0')) return "UTF-16 or UTF-32";
    return {};
}

}  // namespace

Result<Poco::JSON::Object::Ptr> readSettingsObject(const std::string& path) {
    Result<std::string> file = platform::readSmallFile(path, largestSettingsFile);
    if (!file.succeeded()) return settingsFileProblem(path + " " + file.status().message);
    std::string text = std::move(*file);
    if (const std::string encoding = wideEncodingOf(text); !encoding.empty())
        return settingsFileProblem(path + " is saved as " + encoding +
                                   "; save it as UTF-8 (with or without a byte-order mark)");
    if (text.compare(0, byteOrderMark.size(), byteOrderMark) == 0) text.erase(0, byteOrderMark.size());
    Poco::Dynamic::Var document;
    try {
        Poco::JSON::Parser parser;
        document = parser.parse(text);
    } catch (const Poco::Exception& error) {
        if (const std::optional<JsonSyntaxError> syntax = findJsonSyntaxError(text))
            return settingsFileProblem(path + ": line " + std::to_string(syntax->line) + ", column " +
                                       std::to_string(syntax->column) + ": " + syntax->problem);
        return settingsFileProblem(path + " is not valid JSON: " + error.message());
    }
    if (document.type() != typeid(Poco::JSON::Object::Ptr))
        return settingsFileProblem(path + " holds " + jsonTypeName(document) +
                                   " where a JSON object ({ ... }) belongs");
    return document.extract<Poco::JSON::Object::Ptr>();
}

std::string jsonTypeName(const Poco::Dynamic::Var& value) {
    if (value.isEmpty()) return "null";
    if (value.type() == typeid(Poco::JSON::Object::Ptr)) return "an object";
    if (value.type() == typeid(Poco::JSON::Array::Ptr)) return "an array";
    if (value.isString()) return "text";
    // Asked before isNumeric, because Poco counts a bool as numeric too.
    if (value.isBoolean()) return "true or false";
    if (value.isNumeric()) return "a number";
    return "a value of another kind";
}

}  // namespace vantorel
