#include "platform/Console.h"

#include <windows.h>

namespace vantorel::platform {

std::optional<int> standardErrorConsoleWidth() {
    const HANDLE standardError = ::GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE) return std::nullopt;
    // Fails for anything but a console screen buffer: a file, a pipe, no console at all.
    CONSOLE_SCREEN_BUFFER_INFO information{};
    if (!::GetConsoleScreenBufferInfo(standardError, &information)) return std::nullopt;
    return static_cast<int>(information.srWindow.Right) - static_cast<int>(information.srWindow.Left);
}

}  // namespace vantorel::platform
