#include "client/JsonSyntax.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Parser.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace vantorel {

namespace {

// Arrays and objects recurse through value(), so this bounds the use of the stack. The outermost
// value has depth 0; depth 512 is still read and 513 is refused.
const int deepestNesting = 512;

// A member name as the parser reads it: `quoted` is the name as written, in its quotes and with any
// escapes ("\u0069d" names the member "id").
std::string nameOf(const std::string& quoted) {
    if (quoted.find('\\') == std::string::npos) return quoted.substr(1, quoted.size() - 2);
    try {
        const Poco::Dynamic::Var list = Poco::JSON::Parser().parse("[" + quoted + "]");
        return list.extract<Poco::JSON::Array::Ptr>()->getElement<std::string>(0);
    } catch (const Poco::Exception&) {
        return {};
    }
}

// A recursive-descent reader that only checks the syntax, keeping track of line and column.
class SyntaxChecker {
  public:
    explicit SyntaxChecker(const std::string& text, const std::string* wantedMember = nullptr)
        : text(text), wantedMember(wantedMember) {}

    // The text of the value of the last top-level member named `wantedMember`, as written.
    std::optional<std::string> memberText;

    std::optional<JsonSyntaxError> check() {
        skipBlanks();
        if (!value(0)) return error;
        skipBlanks();
        if (position < text.size()) fail("unexpected " + found() + " after the end of the JSON value");
        return error;
    }

  private:
    bool atEnd() const { return position >= text.size(); }
    char current() const { return text[position]; }

    // Must not be called at the end of the text, since it reads the current byte unchecked.
    void advance() {
        const unsigned char byte = static_cast<unsigned char>(text[position++]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are passed
            // over, so the two bytes C3 A9 of one accented letter raise the column by one.
            ++column;
        }
    }

    // strchr also finds the terminating zero of its list, so a zero byte in the text has to be
    // excluded by hand or it would pass as a blank.
    void skipBlanks() {
        while (!atEnd() && std::strchr(" \t\r\n", current()) != nullptr && current() != '\0') advance();
    }

    // What stands at the current position, for a message.
    std::string found() const {
        if (atEnd()) return "the end of the file";
        const unsigned char byte = static_cast<unsigned char>(current());
        char shown[32];
        // Blanks, control characters and bytes from 0x7F up are shown as hexadecimal, which keeps
        // the message printable: a tab becomes "byte 0x09".
        if (byte >= 0x21 && byte < 0x7F)
            std::snprintf(shown, sizeof shown, "'%c'", byte);
        else
            std::snprintf(shown, sizeof shown, "byte 0x%02X", byte);
        return shown;
    }

    bool fail(const std::string& problem) {
        // Keeps an error that is already there, and takes the position as it is now, so callers
        // must not advance past the offending character first. It returns false so that a rule can
        // end with "return fail(...)".
        if (!error) error = JsonSyntaxError{line, column, problem, atEnd()};
        return false;
    }

    // Blanks are skipped before the comparison, so a failure points at the offending character and
    // not at the blank before it.
    bool expect(char wanted, const char* what) {
        skipBlanks();
        if (!atEnd() && current() == wanted) {
            advance();
            return true;
        }
        return fail(std::string("expected ") + what + ", found " + found());
    }

    bool value(int depth) {
        if (depth > deepestNesting) return fail("objects and arrays are nested too deeply");
        skipBlanks();
        if (atEnd()) return fail("the file ends where a value should be");
        switch (current()) {
            case '{':
                return object(depth);
            case '[':
                return array(depth);
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                if (current() == '-' || (current() >= '0' && current() <= '9')) return number();
                return fail(
                    "expected a value (text in double quotes, a number, an object, an array, true, "
                    "false or null), found " +
                    found());
        }
    }

    bool object(int depth) {
        advance();
        skipBlanks();
        if (!atEnd() && current() == '}') {
            advance();
            return true;
        }
        while (true) {
            skipBlanks();
            if (atEnd() || current() != '"')
                return fail("expected a member name in double quotes, found " + found());
            const std::size_t nameStart = position;
            if (!string()) return false;
            const std::size_t nameEnd = position;
            if (!expect(':', "':' after the member name")) return false;
            skipBlanks();
            const std::size_t valueStart = position;
            if (!value(depth + 1)) return false;
            if (depth == 0 && wantedMember != nullptr &&
                nameOf(text.substr(nameStart, nameEnd - nameStart)) == *wantedMember)
                memberText = text.substr(valueStart, position - valueStart);
            skipBlanks();
            if (!atEnd() && current() == ',') {
                advance();
                continue;
            }
            return expect('}', "',' or '}' after a member");
        }
    }

    bool array(int depth) {
        advance();
        skipBlanks();
        if (!atEnd() && current() == ']') {
            advance();
            return true;
        }
        while (true) {
            // After a comma another value is required, so [1,] fails at column 4; only the check
            // before the loop lets an array be empty.
            if (!value(depth + 1)) return false;
            skipBlanks();
            if (!atEnd() && current() == ',') {
                advance();
                continue;
            }
            return expect(']', "',' or ']' after an array element");
        }
    }

    // Expects to stand on the opening quote. Serves both member names and text values.
    bool string() {
        advance();
        while (true) {
            if (atEnd()) return fail("the file ends inside text in double quotes");
            const unsigned char byte = static_cast<unsigned char>(current());
            if (byte == '"') {
                advance();
                return true;
            }
            // Only bytes below 0x20 are refused; those from 0x80 up pass without a check of their
            // UTF-8 form.
            if (byte < 0x20) return fail("a line break or control character inside text in double quotes");
            if (byte == '\\') {
                advance();
                if (atEnd()) return fail("the file ends inside text in double quotes");
                const char escaped = current();
                if (escaped == 'u') {
                    advance();
                    for (int digit = 0; digit < 4; ++digit) {
                        if (atEnd() || !std::isxdigit(static_cast<unsigned char>(current())))
                            return fail("\\u must be followed by four hexadecimal digits");
                        advance();
                    }
                    // The four digits are already consumed; going on to the advance() at the foot
                    // of the loop would swallow the character after them.
                    continue;
                }
                // The zero byte is tested apart because strchr would match it. A valid escaped
                // character is consumed below, so an escaped quote does not end the text.
                if (std::strchr("\"\\/bfnrt", escaped) == nullptr || escaped == '\0')
                    return fail("unknown escape \\" + std::string(1, escaped) + " in text in double quotes");
            }
            advance();
        }
    }

    bool digits() {
        if (atEnd() || current() < '0' || current() > '9') return false;
        while (!atEnd() && current() >= '0' && current() <= '9') advance();
        return true;
    }

    bool number() {
        if (current() == '-') advance();
        // Nothing may follow a leading zero in the integer part: of "012" only the 0 is taken, and
        // the caller then stumbles over the 1.
        if (!atEnd() && current() == '0') {
            advance();
        } else if (!digits()) {
            return fail("a malformed number: expected a digit, found " + found());
        }
        if (!atEnd() && current() == '.') {
            advance();
            if (!digits()) return fail("a malformed number: expected a digit after '.', found " + found());
        }
        if (!atEnd() && (current() == 'e' || current() == 'E')) {
            advance();
            if (!atEnd() && (current() == '+' || current() == '-')) advance();
            if (!digits())
                return fail("a malformed number: expected a digit in the exponent, found " + found());
        }
        return true;
    }

    bool literal(const char* word) {
        // The error is put at the start of the word, not at the letter that differs, so fail()
        // with its current position does not serve here. For "nul" at the end of the text,
        // endsEarly is still true because the text ran out.
        const std::size_t startLine = line;
        const std::size_t startColumn = column;
        for (const char* letter = word; *letter != '\0'; ++letter) {
            if (atEnd() || current() != *letter) {
                if (!error)
                    error =
                        JsonSyntaxError{startLine, startColumn,
                                        std::string("expected a value; did you mean ") + word + "?", atEnd()};
                return false;
            }
            advance();
        }
        return true;
    }

    const std::string& text;
    const std::string* wantedMember;
    std::size_t position = 0;
    std::size_t line = 1;
    std::size_t column = 1;
    std::optional<JsonSyntaxError> error;
};

}  // namespace

std::optional<JsonSyntaxError> findJsonSyntaxError(const std::string& text) {
    return SyntaxChecker(text).check();
}

std::optional<std::string> topLevelMemberText(const std::string& text, const std::string& name) {
    SyntaxChecker checker(text, &name);
    if (checker.check()) return std::nullopt;
    return checker.memberText;
}

}  // namespace vantorel
