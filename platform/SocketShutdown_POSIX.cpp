#include "platform/SocketShutdown.h"

#include <sys/socket.h>

namespace vantorel::platform {

void shutDownSocket(poco_socket_t socket) { ::shutdown(socket, SHUT_RDWR); }

}  // namespace vantorel::platform
