#ifndef VANTOREL_PLATFORM_SOCKETTIMEOUTS_H
#define VANTOREL_PLATFORM_SOCKETTIMEOUTS_H

namespace vantorel::platform {

// How many times one blocking TLS send or receive can wait out the socket's time-out. Where the
// system reports a send or receive time-out as "try again" (POSIX), the TLS layer then waits once
// more on its own for the same time; where it reports an error (Windows), the call ends after the
// first wait.
int tlsWaitsPerSocketTimeout();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SOCKETTIMEOUTS_H
