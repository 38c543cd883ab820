/*
 * Turns text received from a service into a form fit for one log line, and picks the service's own
 * reason out of an answer's body. Secrets gathered by SecretList::add are masked by redact under
 * the same mutex, and loggableServiceText then escapes and shortens the masked copy. The escaping
 * is shared with escapedControlCharacters, which neither masks nor shortens. serviceReason returns
 * raw text, so a caller that logs it still has to pass it through loggableServiceText.
 */
#include "client/ServiceText.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <cstdio>

namespace vantorel {

namespace {

// Counted in bytes. The minimum also keeps out the empty string, which redact would find again
// after every replacement, without end.
const std::size_t shortestSecret = 4;

bool startsUtf8Character(unsigned char byte) { return (byte & 0xC0) != 0x80; }

// The text of a member when it is a string or a number.
std::string memberText(const Poco::JSON::Object& object, const std::string& name) {
    if (!object.has(name)) return {};
    const Poco::Dynamic::Var value = object.get(name);
    if (value.isEmpty() || !(value.isString() || value.isNumeric())) return {};
    return value.convert<std::string>();
}

// A CRLF needs no special case: "\r\nBad" yields two empty lines, which are skipped, then "Bad".
std::string firstLine(const std::string& body) {
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find_first_of("\r\n", start);
        if (end == std::string::npos) end = body.size();
        const std::string line = body.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) return line;
        start = end + 1;
    }
    return {};
}

}  // namespace

void SecretList::add(const std::string& secret) {
    if (secret.size() < shortestSecret) return;
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& known : secrets)
        if (known == secret) return;
    secrets.push_back(secret);
}

std::string SecretList::redact(std::string text) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& secret : secrets) {
        // The search resumes behind the three inserted asterisks, so a replacement is never
        // scanned again.
        for (std::size_t found = text.find(secret); found != std::string::npos;
             found = text.find(secret, found + 3))
            text.replace(found, secret.size(), "***");
    }
    return text;
}

namespace {

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void appendEscaped(unsigned char byte, std::string& result) {
    if (byte == '\n') {
        result += "\\n";
    } else if (byte == '\r') {
        result += "\\r";
    } else if (byte == '\t') {
        result += "\\t";
    } else if (isControl(byte)) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        result += escaped;
    } else {
        result += static_cast<char>(byte);
    }
}

}  // namespace

std::string loggableServiceText(const std::string& text, const SecretList& secrets, std::size_t limit) {
    // Secrets are replaced before escaping and cutting, since either could break up a secret so
    // that it no longer matches.
    const std::string redacted = secrets.redact(text);
    std::string result;
    std::size_t characters = 0;
    for (std::size_t index = 0; index < redacted.size(); ++index) {
        const unsigned char byte = static_cast<unsigned char>(redacted[index]);
        // Only the first byte of a character is counted, so a cut never splits a UTF-8 sequence.
        // With limit 2, "abc" becomes "ab..." while "ab" stays whole.
        if (startsUtf8Character(byte) && characters++ == limit) {
            result += "...";
            break;
        }
        appendEscaped(byte, result);
    }
    return result;
}

bool holdsControlCharacter(const std::string& text) {
    for (char character : text)
        if (isControl(static_cast<unsigned char>(character))) return true;
    return false;
}

std::string escapedControlCharacters(const std::string& text) {
    if (!holdsControlCharacter(text)) return text;
    std::string result;
    for (char character : text) appendEscaped(static_cast<unsigned char>(character), result);
    return result;
}

std::string serviceReason(const std::string& body) {
    try {
        Poco::JSON::Parser parser;
        const Poco::Dynamic::Var document = parser.parse(body);
        if (document.type() == typeid(Poco::JSON::Object::Ptr)) {
            const Poco::JSON::Object::Ptr object = document.extract<Poco::JSON::Object::Ptr>();
            for (const char* name : {"message", "msg", "error"}) {
                const std::string text = memberText(*object, name);
                if (!text.empty()) return text;
            }
            // An object with none of these members gives no reason; other JSON values, such as
            // arrays, fall through to the first line.
            return {};
        }
    } catch (const Poco::Exception&) {
        // Not JSON: a text body.
    }
    return firstLine(body);
}

}  // namespace vantorel
