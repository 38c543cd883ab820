#include "platform/InterruptWatch.h"

#include <windows.h>

#include <system_error>

namespace vantorel::platform {
namespace {

// The POSIX numbers, so that the exit code (128 + the number) is the one shells know.
constexpr int hangUpSignal = 1;
constexpr int interruptSignal = 2;

// How long the routine holds a closing console open for the run to end by itself. The system ends
// the process once the routine returns, and on its own after about 5 s for a closed console.
constexpr DWORD closeGraceMilliseconds = 10000;

// The handler of the watch that exists, if any. The system calls the routine on threads of its own,
// also while a watch is being destroyed; a slim reader/writer lock needs no destruction, so it
// outlives every static object the exit tears down.
SRWLOCK activeLock = SRWLOCK_INIT;
const InterruptWatch::Handler* activeHandler = nullptr;

int signalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return interruptSignal;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            return hangUpSignal;
        default:
            return 0;
    }
}

BOOL WINAPI onControlEvent(DWORD event) {
    const int signalNumber = signalFor(event);
    if (signalNumber == 0) return FALSE;
    ::AcquireSRWLockShared(&activeLock);
    const bool watched = activeHandler != nullptr;
    // Nothing may leave this routine by an exception: the system called it, and would end the process.
    try {
        if (watched) (*activeHandler)(signalNumber);
    } catch (...) {
    }
    ::ReleaseSRWLockShared(&activeLock);
    // Not watched (any more): the next routine decides, in the end the system's, which ends the process.
    if (!watched) return FALSE;
    if (signalNumber == hangUpSignal) {
        // Returning now would end the process before the run has stopped its transfer, removed its
        // copy and logged why it ends. The run's own exit ends this thread; the wait is only a bound.
        ::Sleep(closeGraceMilliseconds);
    }
    return TRUE;
}

}  // namespace

struct InterruptWatch::Watcher {
    Handler onInterrupt;
};

InterruptWatch::InterruptWatch() : watcher(std::make_unique<Watcher>()) {}

Status InterruptWatch::watch(Handler handler) {
    watcher->onInterrupt = std::move(handler);
    ::AcquireSRWLockExclusive(&activeLock);
    activeHandler = &watcher->onInterrupt;
    ::ReleaseSRWLockExclusive(&activeLock);
    if (!::SetConsoleCtrlHandler(onControlEvent, TRUE)) {
        const DWORD error = ::GetLastError();
        ::AcquireSRWLockExclusive(&activeLock);
        activeHandler = nullptr;
        ::ReleaseSRWLockExclusive(&activeLock);
        return Status::failure(
            Status::SystemFailed,
            "SetConsoleCtrlHandler: " + std::system_category().message(static_cast<int>(error)));
    }
    watching = true;
    return Status::success();
}

InterruptWatch::~InterruptWatch() {
    if (!watching) return;
    ::SetConsoleCtrlHandler(onControlEvent, FALSE);
    // Waits for a routine that is calling the handler right now.
    ::AcquireSRWLockExclusive(&activeLock);
    activeHandler = nullptr;
    ::ReleaseSRWLockExclusive(&activeLock);
}

}  // namespace vantorel::platform
