#ifndef VANTOREL_PLATFORM_NETWORKSTARTUP_H
#define VANTOREL_PLATFORM_NETWORKSTARTUP_H

namespace vantorel::platform {

// Prepares the process for network connections, once, before the first one: a peer that closes a
// connection during a send then gives a write error instead of ending the process.
void startNetworking();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_NETWORKSTARTUP_H
