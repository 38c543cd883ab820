/*
 * Wraps getpid and _exit; text still in stdio buffers is not flushed.
 */
#include "platform/Process.h"

#include <unistd.h>

namespace vantorel::platform {

std::uint64_t processId() { return static_cast<std::uint64_t>(::getpid()); }

void exitImmediately(int code) { ::_exit(code); }

}  // namespace vantorel::platform
