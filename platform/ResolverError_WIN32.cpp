#include "platform/ResolverError.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace vantorel::platform {

std::string resolverErrorText(int error) { return ::gai_strerrorA(error); }

}  // namespace vantorel::platform
