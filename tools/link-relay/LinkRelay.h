#ifndef VANTOREL_TOOLS_LINK_RELAY_LINKRELAY_H
#define VANTOREL_TOOLS_LINK_RELAY_LINKRELAY_H

#include "LinkDirection.h"
#include "RateLimiter.h"
#include "RelayOptions.h"

#include <signal.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace link_relay {

/// The relay: a listening socket on 127.0.0.1 and a single-threaded ppoll() loop that forwards each
/// accepted connection to the target through two LinkDirections, paced by one RateLimiter per
/// direction of the link (see RelayOptions and the --help text for the emulated link).
///
/// Usage: construct (listens at once; throws std::runtime_error when it cannot listen or resolve
/// the target), read port(), then run() until the lifetime ends or a stop is requested.
class LinkRelay {
  public:
    explicit LinkRelay(const RelayOptions& options);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    int port() const { return port_; }

    /// Relays until the lifetime has passed or `stopRequested` is set (by a signal handler). The
    /// loop waits with `waitMask` as the signal mask: the caller blocks the stop signals and
    /// unblocks them there only, so a signal that comes just before the wait still ends it.
    /// Connections still open at the end are closed (and logged as "stopped").
    void run(const volatile std::sig_atomic_t& stopRequested, const sigset_t& waitMask);

  private:
    struct Connection;
    enum class Side { Client, Target };

    void acceptConnections(TimePoint now);
    void openConnection(int clientFd, TimePoint now);
    void handleSocket(Connection& connection, Side side, short events, TimePoint now);
    void advanceConnections(TimePoint now);
    void flush(Connection& connection, Side receiver, TimePoint now);
    void deliverEnds(Connection& connection, TimePoint now);
    void failSide(Connection& connection, Side side, TimePoint now);
    void closeConnection(Connection& connection, const char* how, TimePoint now);
    TimePoint nextWakeUp(TimePoint now) const;
    void writeLogLine(const Connection& connection);

    std::size_t queueBytes_;
    Clock::duration delay_;
    TimePoint startedAt_;
    TimePoint deadline_;
    int listener_ = -1;
    int port_ = 0;
    std::optional<TimePoint> listenerPausedUntil_;
    sockaddr_storage target_{};
    socklen_t targetLength_ = 0;
    RateLimiter upLimiter_, downLimiter_;
    std::uint64_t lastId_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;  ///< in ascending id order
    std::ofstream log_;
};

}  // namespace link_relay

#endif  // VANTOREL_TOOLS_LINK_RELAY_LINKRELAY_H
