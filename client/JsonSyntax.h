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

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_JSONSYNTAX_H
