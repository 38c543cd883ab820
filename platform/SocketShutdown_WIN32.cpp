#include "platform/SocketShutdown.h"

#include <winsock2.h>

#include <type_traits>

namespace vantorel::platform {

static_assert(std::is_same_v<SOCKET, SocketHandle>, "a SocketHandle holds a Windows SOCKET as it is");

void shutDownSocket(SocketHandle socket) { ::shutdown(socket, SD_BOTH); }

bool peerHasClosed(SocketHandle socket) {
    // Readable now, and a peek finds the end rather than bytes.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval now{0, 0};
    if (::select(0, &readable, nullptr, nullptr, &now) != 1) return false;
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_PEEK) == 0;
}

}  // namespace vantorel::platform
