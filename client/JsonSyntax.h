#ifndef VANTOREL_CLIENT_JSONSYNTAX_H
#define VANTOREL_CLIENT_JSONSYNTAX_H
// Where a JSON text first breaks the JSON syntax, for telling a user which line of a settings file to
// mend, or that a service's answer was cut off (the JSON parser itself says what is wrong but not
// where).

#include <cstddef>
#include <optional>
#include <string>

namespace vantorel {

struct JsonSyntaxError {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in characters
    std::string problem;     // in words, e.g. "expected ',' or '}' after a member, found 'x'"
    bool endsEarly = false;  // the text is valid as far as it goes: it stops before the value is complete
};

// The first syntax error of `text` read as one JSON document (RFC 8259), or nothing when it is
// valid. Nesting deeper than 512 levels counts as an error.
std::optional<JsonSyntaxError> findJsonSyntaxError(const std::string& text);

// The value of the last member named `name` (written without escapes) of the top-level object of
// `text`, exactly as written (a number's digits, a string with its quotes); nothing when `text` is not
// valid JSON or has no such member. The JSON parser turns numbers it cannot hold into others (an
// integer above 2^64 - 1 wraps around), so what a number really says is read here.
std::optional<std::string> topLevelMemberText(const std::string& text, const std::string& name);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_JSONSYNTAX_H
