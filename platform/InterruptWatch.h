#ifndef VANTOREL_PLATFORM_INTERRUPTWATCH_H
#define VANTOREL_PLATFORM_INTERRUPTWATCH_H

#include <functional>
#include <memory>
#include <string>

#include "platform/Result.h"

namespace vantorel::platform {

// Turns the requests to stop that a console program gets (SIGINT, SIGTERM, SIGHUP, and every other
// signal a user or the system sends whose default action ends the process: SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ unless it is ignored already, SIGVTALRM, SIGPROF) into calls of
// `onInterrupt(signal number)` on a thread of its own, so that the main thread can stop the work in
// progress, clean up and end with 128 + the signal number. The callable must be thread-safe. At
// most one watch exists at a time; its destructor restores the previous dispositions.
//
// Windows has no signals; its console control events are given the POSIX numbers: Ctrl-C and
// Ctrl-Break are SIGINT (2, exit code 130); the console window closed, the user logging off and the
// system shutting down are SIGHUP (1, exit code 129). The system calls the handler on a thread of
// its own for each event. After a close, log-off or shutdown event the system ends the process as
// soon as the handler returns, so the watch holds that thread (at most 10 s; the system itself
// allows about 5 s for a closed console) while the run stops, cleans up and exits on its own.
class InterruptWatch {
  public:
    using Handler = std::function<void(int signalNumber)>;

    // Starts watching; a SystemFailed status naming the call and the system's reason ("pipe: ...",
    // "sigaction: ...") when the watch cannot be set up, with the dispositions left as they were.
    static Result<std::unique_ptr<InterruptWatch>> start(Handler onInterrupt);
    ~InterruptWatch();

    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // "SIGINT", "SIGTERM", "SIGQUIT", ..., or "signal N" (by the Linux numbers, also on Windows).
    static std::string signalName(int signalNumber);

  private:
    struct Watcher;  // the system's own machinery
    InterruptWatch();
    Status watch(Handler onInterrupt);  // the set-up of start; on failure nothing is left set

    std::unique_ptr<Watcher> watcher;
    bool watching = false;
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_INTERRUPTWATCH_H
