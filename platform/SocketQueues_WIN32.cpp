#include "platform/SocketQueues.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#ifndef SIO_IDEAL_SEND_BACKLOG_QUERY  // Windows 7 and later; MinGW's headers lack it
#define SIO_IDEAL_SEND_BACKLOG_QUERY _IOR('t', 123, ULONG)
#endif

namespace vantorel::platform {

// Windows tells how much is in flight only through SIO_TCP_INFO, which not every system (nor wine)
// answers, and never how much still waits in the send backlog: the caller estimates instead.
std::optional<std::uint64_t> undeliveredBytes(SocketHandle) { return std::nullopt; }

std::uint64_t unreadBytes(SocketHandle socket) {
    u_long waiting = 0;
    if (::ioctlsocket(socket, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

std::uint64_t sendBacklogLimit(SocketHandle socket) {
    int size = 0;
    int length = sizeof size;
    std::uint64_t limit = 0;
    if (::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), &length) == 0 && size > 0)
        limit = static_cast<std::uint64_t>(size);
    // With the default send buffer the system sizes the backlog itself, to its "ideal" value.
    ULONG ideal = 0;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_IDEAL_SEND_BACKLOG_QUERY, nullptr, 0, &ideal, sizeof ideal, &returned, nullptr,
                   nullptr) == 0)
        limit = std::max<std::uint64_t>(limit, ideal);
    return limit;
}

}  // namespace vantorel::platform
