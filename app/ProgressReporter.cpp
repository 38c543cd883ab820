/*
 * Percentages pass through a mutex-guarded queue from add to the worker's loop. The counters added
 * and made tell waitUntilMade when the worker has caught up. One condition variable serves both
 * directions, so each waiter rechecks its own condition.
 */
#include "app/ProgressReporter.h"

namespace vantorel {

ProgressReporter::ProgressReporter(std::function<void(int percentage)> report)
    : report(std::move(report)), worker([this] { work(); }) {}

ProgressReporter::~ProgressReporter() {
    stop();
    worker.join();
}

void ProgressReporter::add(int percentage) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped) return;
        pending.push_back(percentage);
        ++added;
    }
    changed.notify_all();
}

void ProgressReporter::waitUntilMade() {
    std::unique_lock<std::mutex> lock(mutex);
    // Reports dropped by stop are never counted in made, so stopped has to end the wait as well.
    changed.wait(lock, [this] { return stopped || made == added; });
}

void ProgressReporter::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        pending.clear();
    }
    changed.notify_all();
}

void ProgressReporter::work() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        changed.wait(lock, [this] { return stopped || !pending.empty(); });
        if (stopped) return;
        const int percentage = pending.front();
        pending.pop_front();
        // Unlocked while reporting, so add and stop get the mutex even during a slow report.
        lock.unlock();
        try {
            report(percentage);
        } catch (...) {
            // A report's failure is its own to log; the upload goes on.
        }
        lock.lock();
        // Counted once the report has ended, failed or not, so one still under way holds
        // waitUntilMade back.
        ++made;
        changed.notify_all();
    }
}

}  // namespace vantorel
