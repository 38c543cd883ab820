#include "platform/InterruptWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace vantorel::platform {
namespace {

TEST(InterruptWatch, EachRequestToStopReachesTheHandlerOnItsOwnThread) {
    std::atomic<int> received{0};
    std::atomic<bool> onOtherThread{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    {
        InterruptWatch watch([&](int signalNumber) {
            onOtherThread = std::this_thread::get_id() != mainThread;
            received = signalNumber;
        });
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
            received = 0;
            ASSERT_EQ(std::raise(signalNumber), 0);
            for (int wait = 0; wait < 500 && received == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(received, signalNumber);
            EXPECT_TRUE(onOtherThread);
        }
    }
    // The previous disposition is back: an ignored signal stays ignored.
    auto previous = std::signal(SIGHUP, SIG_IGN);
    {
        InterruptWatch watch([](int) {});
    }
    EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
    EXPECT_EQ(InterruptWatch::signalName(SIGTERM), "SIGTERM");
    EXPECT_EQ(InterruptWatch::signalName(64), "signal 64");
}

}  // namespace
}  // namespace vantorel::platform
