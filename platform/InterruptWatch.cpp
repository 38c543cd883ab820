#include "platform/InterruptWatch.h"

namespace vantorel::platform {

Result<std::unique_ptr<InterruptWatch>> InterruptWatch::start(Handler onInterrupt) {
    std::unique_ptr<InterruptWatch> watch(new InterruptWatch);
    if (const Status started = watch->watch(std::move(onInterrupt)); !started.succeeded()) return started;
    return watch;
}

// One body for both systems: Linux uses these numbers, and the Windows watch gives its console
// events the same ones.
std::string InterruptWatch::signalName(int signalNumber) {
    switch (signalNumber) {
        case 1:
            return "SIGHUP";
        case 2:
            return "SIGINT";
        case 3:
            return "SIGQUIT";
        case 10:
            return "SIGUSR1";
        case 12:
            return "SIGUSR2";
        case 14:
            return "SIGALRM";
        case 15:
            return "SIGTERM";
        case 24:
            return "SIGXCPU";
        case 25:
            return "SIGXFSZ";
        case 26:
            return "SIGVTALRM";
        case 27:
            return "SIGPROF";
        default:
            return "signal " + std::to_string(signalNumber);
    }
}

}  // namespace vantorel::platform
