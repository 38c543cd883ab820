#include "platform/NetworkStartup.h"

#include <winsock2.h>

namespace vantorel::platform {

// Windows has no SIGPIPE (a send to a closed peer fails with an error), but its socket library must
// be started before the first socket. It counts its starts, so a second one (POCO's own, say) does
// no harm; it stays started until the process ends. Should it fail, the first socket call reports
// that the library is not started.
void startNetworking() {
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

}  // namespace vantorel::platform
