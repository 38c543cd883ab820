#include "platform/Console.h"

#include <windows.h>

#include <cstdlib>

namespace vantorel::platform {

std::optional<int> standardErrorConsoleWidth() {
    const HANDLE standardError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) return std::nullopt;
    // Fails for anything but a console screen buffer: a file, a pipe, no console at all.
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!::GetConsoleScreenBufferInfo(standardError, &information)) return std::nullopt;
    if (const std::optional<int> width = lineWidthForColumns(std::getenv("COLUMNS"))) return width;
    // Right column minus left column: one less than the visible columns.
    return static_cast<int>(information.srWindow.Right) - static_cast<int>(information.srWindow.Left);
}

}  // namespace vantorel::platform
