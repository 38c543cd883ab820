/*
 * Ignores SIGPIPE for the whole process, so writing to a closed socket fails with EPIPE.
 */
#include "platform/NetworkStartup.h"

#include <csignal>

namespace vantorel::platform {

void startNetworking() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace vantorel::platform
