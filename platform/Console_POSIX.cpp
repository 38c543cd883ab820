/*
 * Asks isatty first, then COLUMNS, then the terminal driver, and stops at the first that settles
 * the width.
 */
#include "platform/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace vantorel::platform {

std::optional<int> standardErrorConsoleWidth() {
    if (!::isatty(STDERR_FILENO)) return std::nullopt;
    if (const std::optional<int> width = lineWidthForColumns(std::getenv("COLUMNS"))) return width;
    winsize size{};
    // Zero columns means the size is unknown.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return static_cast<int>(size.ws_col) - 1;
}

}  // namespace vantorel::platform
