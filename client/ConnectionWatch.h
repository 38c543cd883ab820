#ifndef VANTOREL_CLIENT_CONNECTIONWATCH_H
#define VANTOREL_CLIENT_CONNECTIONWATCH_H

// Stops the client's connections from outside the threads that use them: when another thread asks
// (an interruption) and when a connection's deadline passes. Either way the connection's socket is
// shut down at once, so a handshake, send or receive blocked on it fails; an interruption also
// fails every later exchange before it connects.
//
// A thread that uses a socket registers it (Registration) for as long as it may block on it; the
// watch never touches a socket after its registration has ended, so a closed descriptor that the
// system hands out again is never shut down by mistake.

#include <Poco/Net/Net.h>  // before SocketDefs.h, which needs its IPv6 setting
#include <Poco/Net/SocketDefs.h>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace vantorel {

class ConnectionWatch {
    struct Entry {
        poco_socket_t socket;
        std::optional<std::chrono::steady_clock::time_point> deadline;
        bool expired = false;
    };

  public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatch() = default;
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // Any thread: shuts down every registered socket and fails every later registration.
    void interrupt();
    bool interrupted() const;
    // Throws ExchangeError("interrupted") once interrupt() was called.
    void throwIfInterrupted() const;

    // Keeps a connected socket registered for its lifetime.
    class Registration {
      public:
        // Throws ExchangeError("interrupted") after an interruption.
        Registration(ConnectionWatch& watch, poco_socket_t socket);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

        // The socket is shut down when `deadline` passes (replacing an earlier deadline).
        void setDeadline(Clock::time_point deadline);
        // True once a deadline passed and the socket was shut down for it.
        bool expired() const;

      private:
        ConnectionWatch& watch;
        std::list<Entry>::iterator entry;
    };

  private:
    void watchDeadlines();

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool wasInterrupted = false;
    bool stopping = false;
    std::list<Entry> entries;
    std::thread timer;  // started with the first deadline
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTIONWATCH_H
