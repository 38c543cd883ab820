#include "platform/InterruptWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantorel::platform {
namespace {

// A watch that must start (a failure of the test otherwise).
std::unique_ptr<InterruptWatch> started(InterruptWatch::Handler handler) {
    Result<std::unique_ptr<InterruptWatch>> watch = InterruptWatch::start(std::move(handler));
    EXPECT_TRUE(watch.succeeded()) << watch.status().message;
    return watch.succeeded() ? std::move(*watch) : nullptr;
}

bool waitFor(const std::atomic<int>& value) {
    for (int wait = 0; wait < 500 && value == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return value != 0;
}

#if defined(_WIN32)

// Catches the events that reach the process once the watch is gone, so that they do not end it.
std::atomic<int> eventsAfterTheWatch{0};
BOOL WINAPI afterTheWatch(DWORD) {
    ++eventsAfterTheWatch;
    return TRUE;
}

// Windows delivers console control events; they can be sent only to a console this process has
// (scripts/windows runs this program once more on a terminal, where wine gives it one).
const char* const noConsole =
    "no console to send control events to (wine gives a program one only on a terminal)";

TEST(InterruptWatch, CtrlCReachesTheHandlerOnItsOwnThreadWhileTheWatchLives) {
    if (::GetConsoleWindow() == nullptr) GTEST_SKIP() << noConsole;
    ASSERT_TRUE(::SetConsoleCtrlHandler(afterTheWatch, TRUE));
    std::atomic<int> received{0};
    std::atomic<bool> onOtherThread{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    {
        const std::unique_ptr<InterruptWatch> watch = started([&](int signalNumber) {
            onOtherThread = std::this_thread::get_id() != mainThread;
            received = signalNumber;
        });
        ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
        EXPECT_TRUE(waitFor(received));
        EXPECT_EQ(received, 2);  // SIGINT
        EXPECT_TRUE(onOtherThread);
    }
    EXPECT_EQ(eventsAfterTheWatch, 0);
    // The watch's routine is gone: the next event reaches the routine installed before it.
    received = 0;
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_TRUE(waitFor(eventsAfterTheWatch));
    EXPECT_EQ(received, 0);
    ::SetConsoleCtrlHandler(afterTheWatch, FALSE);
}

TEST(InterruptWatch, CtrlBreakIsSigintToo) {
    if (::GetConsoleWindow() == nullptr) GTEST_SKIP() << noConsole;
    std::atomic<int> received{0};
    const std::unique_ptr<InterruptWatch> watch = started([&](int signalNumber) { received = signalNumber; });
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0))
        GTEST_SKIP() << "this system sends no Ctrl-Break event (wine 8 sends only Ctrl-C)";
    EXPECT_TRUE(waitFor(received));
    EXPECT_EQ(received, 2);
}

#else

TEST(InterruptWatch, EachRequestToStopReachesTheHandlerOnItsOwnThread) {
    std::atomic<int> received{0};
    std::atomic<bool> onOtherThread{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    {
        const std::unique_ptr<InterruptWatch> watch = started([&](int signalNumber) {
            onOtherThread = std::this_thread::get_id() != mainThread;
            received = signalNumber;
        });
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                                 SIGXFSZ, SIGVTALRM, SIGPROF}) {
            received = 0;
            ASSERT_EQ(std::raise(signalNumber), 0);
            waitFor(received);
            EXPECT_EQ(received, signalNumber);
            EXPECT_TRUE(onOtherThread);
        }
    }
    // The previous disposition is back: an ignored signal stays ignored.
    auto previous = std::signal(SIGHUP, SIG_IGN);
    {
        const std::unique_ptr<InterruptWatch> watch = started([](int) {});
    }
    EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
}

#endif

// The POSIX numbers on both systems (Windows gives its console events these numbers).
TEST(InterruptWatch, NamesArePosixSignalNames) {
    EXPECT_EQ(InterruptWatch::signalName(1), "SIGHUP");
    EXPECT_EQ(InterruptWatch::signalName(2), "SIGINT");
    EXPECT_EQ(InterruptWatch::signalName(15), "SIGTERM");
    EXPECT_EQ(InterruptWatch::signalName(3), "SIGQUIT");
    EXPECT_EQ(InterruptWatch::signalName(27), "SIGPROF");
    EXPECT_EQ(InterruptWatch::signalName(64), "signal 64");
}

}  // namespace
}  // namespace vantorel::platform
