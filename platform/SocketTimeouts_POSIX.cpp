#include "platform/SocketTimeouts.h"

namespace vantorel::platform {

// A timed-out recv or send fails with EAGAIN, which the TLS layer takes for "poll and try again".
int tlsWaitsPerSocketTimeout() { return 2; }

}  // namespace vantorel::platform
