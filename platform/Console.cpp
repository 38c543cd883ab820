#include "platform/Console.h"

namespace vantorel::platform {

namespace {

// No terminal is wider: the POSIX window size counts columns in 16 bits.
const int mostColumns = 65535;

}  // namespace

std::optional<int> lineWidthForColumns(const char* columnsVariable) {
    if (columnsVariable == nullptr || *columnsVariable == '\0') return std::nullopt;
    int columns = 0;
    for (const char* digit = columnsVariable; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return std::nullopt;
        columns = columns * 10 + (*digit - '0');
        if (columns > mostColumns) return std::nullopt;
    }
    if (columns == 0) return std::nullopt;
    return columns - 1;
}

}  // namespace vantorel::platform
