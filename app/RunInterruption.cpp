/*
 * Carries a stop request from the signalling thread to the run: the first number stored in the
 * atomic wins, and the mutex guards the watched objects and serves the wake-up of a pausing run.
 */
#include "app/RunInterruption.h"

#include "app/MainLog.h"
#include "platform/InterruptWatch.h"
#include "platform/Process.h"

namespace vantorel {

void RunInterruption::interrupt(int signalNumber) {
    int none = 0;
    if (!signal.compare_exchange_strong(none, signalNumber)) endNow(signalNumber);
    // The number is set before the mutex is taken, so a pauseFor that has just found no
    // interruption is already waiting when the notification comes and does not sleep on.
    std::lock_guard<std::mutex> lock(mutex);
    if (calls) calls->interrupt();
    woken.notify_all();
}

bool RunInterruption::pauseFor(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex);
    return !woken.wait_for(lock, duration, [this] { return interrupted(); });
}

void RunInterruption::watchCalls(UploadConversation* watched) {
    std::lock_guard<std::mutex> lock(mutex);
    calls = watched;
    // Covers a request that came before the conversation was registered.
    if (calls && interrupted()) calls->interrupt();
}

void RunInterruption::watchCopy(CopyTracker* watched) {
    std::lock_guard<std::mutex> lock(mutex);
    copy = watched;
}

void RunInterruption::endNow(int signalNumber) {
    const int code = exitCodeForSignal(signalNumber);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (copy) {
            const Status removal = copy->remove();
            if (!removal.succeeded()) mainLog().error("can't remove the scene file copy: %s", removal.message);
        }
    }
    mainLog().error("interrupted again by %s, ending at once. exit code: %d",
                    platform::InterruptWatch::signalName(signalNumber), code);
    platform::exitImmediately(code);
}

}  // namespace vantorel
