#include "platform/NetworkStartup.h"

#include <Poco/Net/Net.h>

namespace vantorel::platform {

// Windows has no SIGPIPE (a send to a closed peer fails with an error), but its socket library must
// be started before the first socket: static POCO does not do that by itself.
void startNetworking() { Poco::Net::initializeNetwork(); }

}  // namespace vantorel::platform
