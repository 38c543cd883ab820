#ifndef VANTOREL_PLATFORM_SOCKETHANDLE_H
#define VANTOREL_PLATFORM_SOCKETHANDLE_H

// The system's handle of an open socket, as the socket functions below take it: a file descriptor
// on POSIX, a SOCKET (an unsigned integer as wide as a pointer) on Windows. The socket stays its
// owner's; nothing here closes it.

#include <cstdint>

namespace vantorel::platform {

#if defined(_WIN32)
using SocketHandle = std::uintptr_t;
#else
using SocketHandle = int;
#endif

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SOCKETHANDLE_H
