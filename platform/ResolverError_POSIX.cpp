#include "platform/ResolverError.h"

#include <netdb.h>

namespace vantorel::platform {

std::string resolverErrorText(int error) { return ::gai_strerror(error); }

}  // namespace vantorel::platform
