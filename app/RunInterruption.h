#ifndef VANTOREL_APP_RUNINTERRUPTION_H
#define VANTOREL_APP_RUNINTERRUPTION_H
// What a request to stop (Ctrl-C, SIGTERM, SIGHUP) does to a run: the work in progress stops (the
// service calls, the progress reports, the copy, the pause between attempts), the run removes its
// package copy and ends with 128 + the signal number, as shells expect. A second request ends the
// process at once, after removing the copy (also one still in the making).

#include "app/ExitCode.h"
#include "app/PackageCopy.h"
#include "client/UploadConversation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantorel {

class RunInterruption {
  public:
    // Any thread (the signal watch calls it).
    void interrupt(int signalNumber);

    bool interrupted() const { return signal.load() != 0; }
    int signalNumber() const { return signal.load(); }
    int exitCode() const { return exitCodeForSignal(signal.load()); }

    // Waits for `duration`; returns false when the run was interrupted before or during the wait.
    bool pauseFor(std::chrono::milliseconds duration);

    // What an interruption stops or removes (null: none); set and cleared by the main thread. Each is
    // stopped at once when the run was interrupted already.
    void watchCalls(UploadConversation* calls);
    void watchCopy(CopyTracker* copy);

  private:
    [[noreturn]] void endNow(int signalNumber);

    std::atomic<int> signal{0};
    std::mutex mutex;
    std::condition_variable woken;
    UploadConversation* calls = nullptr;
    CopyTracker* copy = nullptr;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_RUNINTERRUPTION_H
