#include "client/ProgressReporter.h"

namespace vantorel {

ProgressReporter::ProgressReporter(std::function<void(int percentage)> report)
    : report(std::move(report)), worker([this] { work(); }) {}

ProgressReporter::~ProgressReporter() {
    stop();
    worker.join();
    joinTail();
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

void ProgressReporter::finishTransfer() {
    int newest = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped || pending.empty()) return;
        newest = pending.back();
        added -= pending.size() - 1;
        pending.clear();
    }
    // The last transfer's is made by now: waitUntilMade came between the two.
    joinTail();
    tail.emplace_back([this, newest] { makeOne(newest); });
}

void ProgressReporter::makeOne(int percentage) {
    try {
        report(percentage);
    } catch (...) {
        // A report's failure is its own to log; the upload goes on.
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++made;
    changed.notify_all();
}

void ProgressReporter::joinTail() {
    for (std::thread& thread : tail) thread.join();
    tail.clear();
}

void ProgressReporter::waitUntilMade() {
    std::unique_lock<std::mutex> lock(mutex);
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
        lock.unlock();
        makeOne(percentage);
        lock.lock();
    }
}

}  // namespace vantorel
