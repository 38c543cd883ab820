#ifndef VANTOREL_APP_LOGCHANNELS_H
#define VANTOREL_APP_LOGCHANNELS_H
// The channels the run's log lines go through.

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>

#include <atomic>
#include <memory>

#include "app/ConsoleOutput.h"

namespace vantorel {

// Writes each line and a line break to the console (standard error for the run, which converts the
// UTF-8 text for the console: app/ConsoleStreams.h), after ending a line the progress bar draws in
// place (ConsoleOutput::writeLine). A console that fails (closed, gone with its terminal) loses the
// line and nothing else happens. The channel shares the console: log lines may come up to the
// process's end.
class ConsoleLogChannel : public Poco::Channel {
  public:
    explicit ConsoleLogChannel(std::shared_ptr<ConsoleOutput> console) : console(std::move(console)) {}
    void log(const Poco::Message& message) override;

  private:
    std::shared_ptr<ConsoleOutput> console;
};

// Passes every line on to another channel and swallows what that channel throws (a full disk, a
// file that went away), so a failing log write never ends the process. The first failure is said
// once on the console given.
class FailSafeChannel : public Poco::Channel {
  public:
    FailSafeChannel(Poco::AutoPtr<Poco::Channel> inner, std::shared_ptr<ConsoleOutput> console)
        : inner(std::move(inner)), console(std::move(console)) {}
    void log(const Poco::Message& message) override;
    void open() override { inner->open(); }
    void close() override;

  private:
    Poco::AutoPtr<Poco::Channel> inner;
    std::shared_ptr<ConsoleOutput> console;
    std::atomic<bool> failed{false};  // log lines come from more than one thread
};

// Passes every line on with its control characters escaped (\n, \r, \t, \xNN), so that no value a
// line quotes (a path, a name, a service's text) can end the line and forge another.
class EscapingChannel : public Poco::Channel {
  public:
    explicit EscapingChannel(Poco::AutoPtr<Poco::Channel> inner) : inner(std::move(inner)) {}
    void log(const Poco::Message& message) override;
    void open() override { inner->open(); }
    void close() override { inner->close(); }

  private:
    Poco::AutoPtr<Poco::Channel> inner;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_LOGCHANNELS_H
