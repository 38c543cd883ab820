/*
 * Ends or probes a connection through its raw socket.
 */
#include "platform/SocketShutdown.h"

#include <sys/socket.h>

namespace vantorel::platform {

void shutDownSocket(poco_socket_t socket) { ::shutdown(socket, SHUT_RDWR); }

bool peerHasClosed(poco_socket_t socket) {
    char byte = 0;
    // With nothing waiting recv gives -1, so the answer is false.
    return ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace vantorel::platform
