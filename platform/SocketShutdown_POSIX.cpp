#include "platform/SocketShutdown.h"

#include <sys/socket.h>

namespace vantorel::platform {

void shutDownSocket(SocketHandle socket) { ::shutdown(socket, SHUT_RDWR); }

bool peerHasClosed(SocketHandle socket) {
    char byte = 0;
    return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace vantorel::platform
