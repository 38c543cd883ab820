#pragma once

#include <optional>
#include <string>

namespace vantorel::platform {

// Width of the terminal that standard error writes to, as the right column minus the left column
// (one less than the number of visible columns). Empty when standard error is not a terminal, so
// callers draw nothing then. Queried afresh on every call.
std::optional<int> standardErrorConsoleWidth();

// Name of the text encoding of the console (the locale's codeset, e.g. "UTF-8" or "GBK"). When the
// locale is "C"/"POSIX" the console text is taken as UTF-8.
std::string consoleTextEncoding();

}  // namespace vantorel::platform
