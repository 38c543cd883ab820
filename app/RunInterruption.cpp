#include "app/RunInterruption.h"

#include "app/MainLog.h"
#include "platform/InterruptWatch.h"
#include "platform/Process.h"

namespace vantorel {

void RunInterruption::interrupt(int signalNumber) {
    int none = 0;
    if (!signal.compare_exchange_strong(none, signalNumber)) endNow(signalNumber);
    std::lock_guard<std::mutex> lock(mutex);
    if (client) client->interrupt();
    if (reporter) reporter->stop();
    woken.notify_all();
}

bool RunInterruption::pauseFor(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(mutex);
    return !woken.wait_for(lock, duration, [this] { return interrupted(); });
}

void RunInterruption::watchClient(ServiceClient* watched) {
    std::lock_guard<std::mutex> lock(mutex);
    client = watched;
    if (client && interrupted()) client->interrupt();
}

void RunInterruption::watchReporter(ProgressReporter* watched) {
    std::lock_guard<std::mutex> lock(mutex);
    reporter = watched;
    if (reporter && interrupted()) reporter->stop();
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
