#ifndef VANTOREL_PLATFORM_SOCKETSHUTDOWN_H
#define VANTOREL_PLATFORM_SOCKETSHUTDOWN_H

#include "platform/SocketHandle.h"

namespace vantorel::platform {

// Shuts both directions of a connected socket down at once, from any thread, without touching the
// TLS state above it: a send or receive blocked on it in another thread returns with an error.
void shutDownSocket(SocketHandle socket);

// True when the peer of an idle connected socket has closed it (an orderly end has arrived and
// nothing is left to read before it); bytes waiting to be read (a TLS session ticket, say) do not
// count. Never blocks.
bool peerHasClosed(SocketHandle socket);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SOCKETSHUTDOWN_H
