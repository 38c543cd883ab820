#include "platform/SocketShutdown.h"

#include <winsock2.h>

namespace vantorel::platform {

void shutDownSocket(poco_socket_t socket) { ::shutdown(socket, SD_BOTH); }

}  // namespace vantorel::platform
