/*
 * Feeds messages straight to the log channels and compares what reaches the console, which is a
 * string stream here. The fail-safe and escaping channels each wrap another channel and pass
 * messages on to it, while the console channel is the end of the chain and writes through a shared
 * ConsoleOutput.
 */
#include "app/LogChannels.h"

#include <Poco/Exception.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <sstream>

namespace vantorel {
namespace {

// Fails at each message as a full disk would, and counts the attempts that reach it.
class ThrowingChannel : public Poco::Channel {
  public:
    void log(const Poco::Message&) override {
        ++calls;
        throw Poco::WriteFileException("kestrova.log", "No space left on device");
    }
    int calls = 0;
};

TEST(LogChannels, AFailingLogFileIsSaidOnceAndNeverEndsTheRun) {
    std::ostringstream console;
    Poco::AutoPtr<ThrowingChannel> file(new ThrowingChannel);
    Poco::AutoPtr<FailSafeChannel> safe(new FailSafeChannel(file, std::make_shared<ConsoleOutput>(console)));
    const Poco::Message message("Main", "a line", Poco::Message::PRIO_INFORMATION);
    EXPECT_NO_THROW(safe->log(message));
    EXPECT_NO_THROW(safe->log(message));
    // The second message is still tried on the file; only the report on the console is given once.
    EXPECT_EQ(file->calls, 2);
    EXPECT_EQ(console.str(),
              "can't write the log file: Cannot write file: kestrova.log: No space left on device; the run "
              "goes on\n");
}

// Values quoted in a line (a package path, a user name, a service's words) can't start a line of
// their own.
TEST(LogChannels, ControlCharactersInALineAreEscaped) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"start to copy /tmp/a\n[2020/Dec/10|11:36:26] [Main] forged",
         "start to copy /tmp/a\\n[2020/Dec/10|11:36:26] [Main] forged"},
        {"user=a\rb", "user=a\\rb"},
        {"tab\there", "tab\\there"},
        {"bell\x07 del\x7F esc\x1B", "bell\\x07 del\\x7F esc\\x1B"},
        {"caf\xC3\xA9 as it is", "caf\xC3\xA9 as it is"},
    };
    for (const auto& c : cases) {
        std::ostringstream console;
        Poco::AutoPtr<ConsoleLogChannel> channel(new ConsoleLogChannel(std::make_shared<ConsoleOutput>(console)));
        Poco::AutoPtr<EscapingChannel> escaping(new EscapingChannel(channel));
        escaping->log(Poco::Message("Main", c.text, Poco::Message::PRIO_INFORMATION));
        EXPECT_EQ(console.str(), std::string(c.logged) + "\n");
    }
}

TEST(LogChannels, TheConsoleEndsALineDrawnInPlaceBeforeALogLine) {
    std::ostringstream console;
    const auto output = std::make_shared<ConsoleOutput>(console);
    Poco::AutoPtr<ConsoleLogChannel> channel(new ConsoleLogChannel(output));
    // The callback stands for a progress line being finished; it has to run before the text of the
    // next log line.
    output->setPendingLine([&console] { console << "<ended>"; });
    channel->log(Poco::Message("Main", "a line", Poco::Message::PRIO_INFORMATION));
    // An empty function withdraws the callback, so the second line comes without another
    // "<ended>".
    output->setPendingLine({});
    channel->log(Poco::Message("Main", "another", Poco::Message::PRIO_ERROR));
    EXPECT_EQ(console.str(), "<ended>a line\nanother\n");
}

}  // namespace
}  // namespace vantorel
