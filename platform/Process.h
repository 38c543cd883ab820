#ifndef VANTOREL_PLATFORM_PROCESS_H
#define VANTOREL_PLATFORM_PROCESS_H

#include <cstdint>

namespace vantorel::platform {

// The id of this process.
std::uint64_t processId();

// Ends the process at once with `code`, running no destructors or exit handlers (for an exit
// forced from another thread while the main thread may still be busy).
[[noreturn]] void exitImmediately(int code);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_PROCESS_H
