/*
 * Drives two Poco channels directly, without a logger, and compares the exact text that reaches a
 * string stream standing for the console. One wraps a file channel that throws on each write; the
 * other runs a pending-line callback, set through a free function, before it prints.
 */
#include "app/LogChannels.h"
#include "app/PendingConsoleLine.h"

#include <Poco/Exception.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <sstream>

namespace vantorel {
namespace {

class ThrowingChannel : public Poco::Channel {
  public:
    void log(const Poco::Message&) override {
        ++calls;
        // Thrown after counting, so the test can tell that the second message was tried as well.
        throw Poco::WriteFileException("kestrova.log", "No space left on device");
    }
    int calls = 0;
};

TEST(LogChannels, AFailingLogFileIsSaidOnceAndNeverEndsTheRun) {
    std::ostringstream console;
    Poco::AutoPtr<ThrowingChannel> file(new ThrowingChannel);
    Poco::AutoPtr<FailSafeChannel> safe(new FailSafeChannel(file, console));
    const Poco::Message message("Main", "a line", Poco::Message::PRIO_INFORMATION);
    EXPECT_NO_THROW(safe->log(message));
    EXPECT_NO_THROW(safe->log(message));
    EXPECT_EQ(file->calls, 2);
    EXPECT_EQ(console.str(),
              "can't write the log file: Cannot write file: kestrova.log: No space left on device; the run "
              "goes on\n");
}

TEST(LogChannels, TheConsoleEndsALineDrawnInPlaceBeforeALogLine) {
    std::ostringstream console;
    Poco::AutoPtr<ConsoleLogChannel> channel(new ConsoleLogChannel(console));
    setPendingConsoleLine([&console] { console << "<ended>"; });
    channel->log(Poco::Message("Main", "a line", Poco::Message::PRIO_INFORMATION));
    // The callback refers to the local stream, so it must not stay set beyond this test.
    setPendingConsoleLine({});
    channel->log(Poco::Message("Main", "another", Poco::Message::PRIO_ERROR));
    EXPECT_EQ(console.str(), "<ended>a line\nanother\n");
}

}  // namespace
}  // namespace vantorel
