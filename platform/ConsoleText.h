#ifndef VANTOREL_PLATFORM_CONSOLETEXT_H
#define VANTOREL_PLATFORM_CONSOLETEXT_H

#include <optional>
#include <string>

namespace vantorel::platform {

// An argument's text (as commandLineArguments gives it) as UTF-8: on Linux converted from the
// user's locale encoding (the "C" locale taken as UTF-8); on Windows the arguments are UTF-8
// already. Empty when the text is not valid in that encoding.
std::optional<std::string> argumentTextToUtf8(const std::string& text);

// UTF-8 text in the console's encoding, for the help and the log lines: on Linux the user's locale
// encoding, on Windows the console's output code page. Text that the encoding cannot represent, or
// that is no valid UTF-8, is returned unchanged.
std::string toConsoleEncoding(const std::string& utf8Text);

enum class StandardStream { Output, Error };

// True when standard output or standard error is a console window (Windows only: on Linux a
// terminal takes bytes like a file, and this is always false).
bool isConsole(StandardStream stream);

// Writes UTF-8 text to the console window that standard output or standard error is, as UTF-16 in
// one call (WriteConsoleW), so that every character shows whatever the console's code page: the C
// runtime hands a console its bytes piece by piece, which can split a character. False, with
// nothing written, when that stream is no console (a file, a pipe, none at all) or the text is no
// valid UTF-8; always on Linux, where a terminal takes bytes.
bool writeToConsole(StandardStream stream, const std::string& utf8Text);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_CONSOLETEXT_H
