#ifndef VANTOREL_PLATFORM_CONSOLE_H
#define VANTOREL_PLATFORM_CONSOLE_H

#include <optional>

namespace vantorel::platform {

// Width of the terminal (on Windows the console window) that standard error writes to, as the right
// column minus the left column (one less than the number of visible columns). Empty when standard
// error is not a terminal, so callers draw nothing then. Queried afresh on every call.
std::optional<int> standardErrorConsoleWidth();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_CONSOLE_H
