#include "client/ProgressReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel {
namespace {

// A report that takes its time: held until the test lets it go (bounded, so nothing hangs).
struct HeldReports {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<int> made;

    void report(int percentage) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
        made.push_back(percentage);
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

TEST(ProgressReporterTest, ReportsInOrderWithoutEverHoldingUpTheOneWhoAdds) {
    HeldReports reports;
    ProgressReporter reporter([&reports](int percentage) { reports.report(percentage); });
    // All are added while the first report is still held.
    for (int percentage : {5, 10, 15, 100, 100}) reporter.add(percentage);
    reports.release();
    reporter.waitUntilMade();
    EXPECT_EQ(reports.made, (std::vector<int>{5, 10, 15, 100, 100}));
}

// Once the body has left, of the reports still waiting only the newest goes out, at once, beside the
// one under way: each report here waits until two are under way at once (at most 20 s), which
// reports made one after the other never are.
TEST(ProgressReporterTest, OnlyTheNewestReportDueWhenTheBodyHasLeftIsMadeBesideTheOneUnderWay) {
    std::mutex mutex;
    std::condition_variable changed;
    int underWay = 0;
    int mostAtOnce = 0;
    std::vector<int> made;
    bool firstBegun = false;
    ProgressReporter reporter([&](int percentage) {
        std::unique_lock<std::mutex> lock(mutex);
        ++underWay;
        mostAtOnce = std::max(mostAtOnce, underWay);
        firstBegun = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return mostAtOnce == 2; });
        made.push_back(percentage);
        --underWay;
    });
    reporter.add(5);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return firstBegun; }));
    }
    for (int percentage : {10, 15, 100}) reporter.add(percentage);
    reporter.finishTransfer();
    reporter.waitUntilMade();
    EXPECT_EQ(mostAtOnce, 2);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<int>{5, 100}));
}

TEST(ProgressReporterTest, StoppingDropsWhatIsNotBegunAndEndsTheWait) {
    HeldReports reports;
    {
        ProgressReporter reporter([&reports](int percentage) { reports.report(percentage); });
        for (int percentage : {5, 10, 15}) reporter.add(percentage);
        std::thread stopper([&reporter] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reporter.stop();
        });
        reporter.waitUntilMade();  // returns once stopped, though the first report is still held
        stopper.join();
        reports.release();
        reporter.add(20);  // ignored after stop
    }
    // At most the report that had begun was made.
    EXPECT_LE(reports.made.size(), 1u);
}

}  // namespace
}  // namespace vantorel
