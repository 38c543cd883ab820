#ifndef VANTOREL_PLATFORM_CONSOLE_H
#define VANTOREL_PLATFORM_CONSOLE_H

#include <optional>

namespace vantorel::platform {

// Widest line that may be drawn on the terminal (on Windows the console window) that standard error
// writes to: one less than its number of columns, as writing into the last column wraps on many
// terminals. A number of columns in the COLUMNS environment variable (see lineWidthForColumns) wins
// over the terminal's own width, as in other terminal programs. Empty when standard error is not a
// terminal, whatever COLUMNS holds, so callers draw nothing then. Queried afresh on every call.
std::optional<int> standardErrorConsoleWidth();

// The widest line for a COLUMNS value (null when the variable is not set): one less than the number
// it holds. Empty unless the value is a number from 1 to 65535 written in digits alone.
std::optional<int> lineWidthForColumns(const char* columnsVariable);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_CONSOLE_H
