#include "platform/InterruptWatch.h"

namespace vantorel::platform {

// One body for both systems: Linux uses these numbers, and the Windows watch gives its console
// events the same ones.
std::string InterruptWatch::signalName(int signalNumber) {
    switch (signalNumber) {
        case 1:
            return "SIGHUP";
        case 2:
            return "SIGINT";
        case 15:
            return "SIGTERM";
        default:
            return "signal " + std::to_string(signalNumber);
    }
}

}  // namespace vantorel::platform
