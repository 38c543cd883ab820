#include "platform/SocketTimeouts.h"

namespace vantorel::platform {

// A timed-out recv or send fails with WSAETIMEDOUT, which the TLS layer takes for a failure.
int tlsWaitsPerSocketTimeout() { return 1; }

}  // namespace vantorel::platform
