#ifndef VANTOREL_CLIENT_PROGRESSREPORTER_H
#define VANTOREL_CLIENT_PROGRESSREPORTER_H
// Reports the upload's progress to the render service from a worker thread of its own, so the
// upload never waits for a report: each report is made on its own connection while the package
// goes on being sent. Reports are made one after the other, in the order they were added, until the
// transfer's body has left (finishTransfer): then the reports still waiting are reduced to the
// newest, which is made at once, beside the one under way, so late reports do not add up after the
// transfer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel {

class ProgressReporter {
  public:
    // `report` makes one report (the percentage); it runs on the worker and logs its own outcome.
    explicit ProgressReporter(std::function<void(int percentage)> report);
    // Stops (see stop()) and waits for the worker.
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    // Queues a report; never waits.
    void add(int percentage);
    // The body has left: of the reports not begun only the newest is made, at once, on a thread of
    // its own beside the one under way; the others are dropped. Never waits.
    void finishTransfer();
    // Waits until every report added so far has been made (delivered, or failed and logged); returns
    // at once after stop().
    void waitUntilMade();
    // Any thread: reports not begun are dropped and no more are made; a report under way is left to
    // whoever stops its connection.
    void stop();

  private:
    void work();
    // Makes one report and counts it made.
    void makeOne(int percentage);
    void joinTail();

    std::function<void(int)> report;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> pending;
    std::size_t added = 0;
    std::size_t made = 0;
    bool stopped = false;
    std::thread worker;
    std::vector<std::thread> tail;  // the newest report of each transfer's end
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_PROGRESSREPORTER_H
