#include "platform/SocketQueues.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace vantorel::platform {

namespace {

// Only an open connection still sends; after a reset the kernel's counters no longer move.
bool canStillSend(SocketHandle socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
    return info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT;
}

}  // namespace

std::optional<std::uint64_t> undeliveredBytes(SocketHandle socket) {
    if (!canStillSend(socket)) return 0;
    // For TCP the output queue counts every byte not yet acknowledged, sent or not.
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) != 0) return std::nullopt;
    return queued > 0 ? static_cast<std::uint64_t>(queued) : 0;
}

std::uint64_t unreadBytes(SocketHandle socket) {
    int waiting = 0;
    if (::ioctl(socket, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
    return static_cast<std::uint64_t>(waiting);
}

std::uint64_t sendBacklogLimit(SocketHandle socket) {
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0 || size < 0) return 0;
    return static_cast<std::uint64_t>(size);
}

}  // namespace vantorel::platform
