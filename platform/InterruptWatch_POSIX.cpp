#include "platform/InterruptWatch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vantorel::platform {
namespace {

// InterruptWatch::signalName (InterruptWatch.cpp) names signals by these numbers.
static_assert(SIGHUP == 1 && SIGINT == 2 && SIGQUIT == 3 && SIGTERM == 15, "the POSIX signal numbers");
static_assert(SIGUSR1 == 10 && SIGUSR2 == 12 && SIGALRM == 14 && SIGXCPU == 24 && SIGXFSZ == 25 &&
                  SIGVTALRM == 26 && SIGPROF == 27,
              "the Linux signal numbers");

// Every signal that a user or the system sends and whose default action ends the process: left to
// that action, any of them would end the run without removing the package copy. SIGXFSZ caught also
// means that a write beyond the file size limit fails with EFBIG instead of killing the process.
// A parent that ignores SIGXFSZ asks for exactly that error instead of any signal, so an ignored
// SIGXFSZ stays ignored (see keepsIgnored).
const int watchedSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                              SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
struct sigaction previousActions[sizeof watchedSignals / sizeof watchedSignals[0]];

// The handler may only do what is safe inside a signal handler: hand the number to the watcher.
std::atomic<int> signalPipe{-1};

void forwardSignal(int signalNumber) {
    const int savedError = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    const int pipe = signalPipe.load();
    if (pipe >= 0) {
        ssize_t ignored = ::write(pipe, &number, 1);
        (void)ignored;
    }
    errno = savedError;
}

const unsigned char stopWatching = 0;

// True when `signalNumber` is ignored and stays so: SIGXFSZ ignored by the parent means "give write
// errors instead", which the run handles as a full disk.
bool keepsIgnored(int signalNumber, struct sigaction& previous) {
    if (signalNumber != SIGXFSZ) return false;
    return ::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

}  // namespace

// Signal numbers go through a pipe to a thread that calls the handler.
struct InterruptWatch::Watcher {
    Handler onInterrupt;
    int pipeEnds[2] = {-1, -1};
    std::thread thread;

    void watch() {
        while (true) {
            unsigned char number = 0;
            const ssize_t got = ::read(pipeEnds[0], &number, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || number == stopWatching) return;
            // An exception leaving this thread would end the process without any of the run's cleanup.
            try {
                onInterrupt(number);
            } catch (...) {
            }
        }
    }
};

InterruptWatch::InterruptWatch() : watcher(std::make_unique<Watcher>()) {}

Status InterruptWatch::watch(Handler handler) {
    watcher->onInterrupt = std::move(handler);
    int* pipeEnds = watcher->pipeEnds;
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return Status::failure(Status::SystemFailed, "pipe: " + std::generic_category().message(errno));
    signalPipe.store(pipeEnds[1]);
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls carry on; the work in progress is stopped by the handler's owner.
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < sizeof watchedSignals / sizeof watchedSignals[0]; ++index) {
        if (keepsIgnored(watchedSignals[index], previousActions[index])) continue;
        if (::sigaction(watchedSignals[index], &action, &previousActions[index]) == 0) continue;
        const int error = errno;
        // Undo what was set, so a watch that failed leaves the dispositions as they were.
        while (index-- > 0) ::sigaction(watchedSignals[index], &previousActions[index], nullptr);
        signalPipe.store(-1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return Status::failure(Status::SystemFailed, "sigaction: " + std::generic_category().message(error));
    }
    Watcher* state = watcher.get();
    watcher->thread = std::thread([state] { state->watch(); });
    watching = true;
    return Status::success();
}

InterruptWatch::~InterruptWatch() {
    if (!watching) return;
    for (std::size_t index = 0; index < sizeof watchedSignals / sizeof watchedSignals[0]; ++index)
        ::sigaction(watchedSignals[index], &previousActions[index], nullptr);
    signalPipe.store(-1);
    ssize_t ignored = ::write(watcher->pipeEnds[1], &stopWatching, 1);
    (void)ignored;
    watcher->thread.join();
    ::close(watcher->pipeEnds[0]);
    ::close(watcher->pipeEnds[1]);
}

}  // namespace vantorel::platform
