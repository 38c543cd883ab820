#ifndef VANTOREL_APP_RUNSETTINGS_H
#define VANTOREL_APP_RUNSETTINGS_H
// The run settings: the key/value pairs of the -config option, extended by the upload workflow with
// "cameras", "camera_ver" and "fileId", and sent (without "password") as the render task.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// Ordered map from key to value; keys compare byte by byte and iterate in key order. Keys and values
// that come from -config are UTF-8.
using RunSettings = std::map<std::string, std::string>;

// Builds the run settings from the -config option text as received on the command line (local
// encoding). The text is converted to UTF-8, trimmed of blanks and double quotes at both ends, split at
// every ";" and each piece stored as key=value (first "=" separates; every "-" is removed from the key;
// a piece without "=" is stored as piece=piece; a piece that starts with "=" is skipped). Later pieces
// replace earlier values of the same key. Never fails: an empty text gives the single entry "" -> "".
RunSettings parseRunSettings(const std::string& configText);

// What parseRunSettings does with `configText` that the user may not mean, one warning line each: a
// key given more than once (named; the last value is used; values are never shown, they may be
// passwords), a piece without "=" (a bare key, stored with itself as the value), an empty piece
// (stored under the empty key) and a piece that starts with "=" (skipped). Pieces are counted from 1.
// Empty when there is no -config text.
std::vector<std::string> runSettingsWarnings(const std::string& configText);

// Where `text` stops being valid in the console's encoding (the user's locale; UTF-8 on Windows,
// where arguments arrive as UTF-8): the offset of the first byte that starts no character. Nothing
// when the whole text is valid; parseRunSettings takes no settings from text that is not.
std::optional<std::size_t> firstInvalidByte(const std::string& text);

}  // namespace vantorel

#endif  // VANTOREL_APP_RUNSETTINGS_H
