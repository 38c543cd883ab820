/*
 * Relays TCP connections from a loopback port to one target over a simulated link, in a single
 * poll loop. Each turn of run() waits for sockets or the next timed event, accepts clients and
 * reads what came in; advanceConnections() then lets the rate limiters send bytes on, writes what
 * has landed and delivers stream ends. Each connection pairs two sockets with two LinkDirections.
 * Closing one only sets its end field; advanceConnections() erases it at the end of the turn, so
 * pointers taken for polling stay valid while events are handled.
 */
#include "LinkRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace link_relay {
namespace {

constexpr auto kListenerPause = std::chrono::milliseconds(100);

// Reads errno, so it must be called before any other call can change it.
std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Owns a socket descriptor.
class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    void close() { adopt(-1); }
    // Closes the descriptor held so far, so close() may be called twice. Adopting the descriptor
    // already held would leave a closed one behind.
    void adopt(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closing now sends a reset instead of a FIN.
    void resetOnClose() const {
        if (fd_ < 0) return;
        // Lingering switched on with a time of zero makes close() discard unsent data and abort
        // the connection.
        const linger abortive{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }

  private:
    int fd_;
};

// The relay adds its own pacing; Nagle's algorithm would only add waits of its own.
void setNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reading SO_ERROR also clears it, so a second call for the same failure may return 0: the caller
// must act on the first answer. If the query itself fails, its errno counts as the socket's error.
int pendingSocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

// Gives a JSON value: a bare null for an event that never happened, else milliseconds since
// origin, so 1,234,567 ns after it becomes 1.235.
std::string millisecondsText(std::optional<TimePoint> when, TimePoint origin) {
    if (!when) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f",
                  std::chrono::duration<double, std::milli>(*when - origin).count());
    return text;
}

std::string trafficJson(const LinkDirection::Traffic& traffic, TimePoint origin) {
    return "{\"bytes\":" + std::to_string(traffic.bytesOut) +
           ",\"bytesIn\":" + std::to_string(traffic.bytesIn) +
           ",\"firstInMs\":" + millisecondsText(traffic.firstIn, origin) +
           ",\"lastInMs\":" + millisecondsText(traffic.lastIn, origin) +
           ",\"firstOutMs\":" + millisecondsText(traffic.firstOut, origin) +
           ",\"lastOutMs\":" + millisecondsText(traffic.lastOut, origin) + "}";
}

// Splits 1,500,000,000 ns into 1 s and 500,000,000 ns. The wait must not be negative, which ppoll
// would reject; run() clamps it to zero first.
timespec timespecOf(Clock::duration wait) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return timespec{static_cast<time_t>(nanoseconds / 1000000000),
                    static_cast<long>(nanoseconds % 1000000000)};
}

}  // namespace

// Held through a unique_ptr, so its address stays the same when the vector of connections grows or
// is compacted. The poll owners and the rate limiter members rely on that within a turn.
struct LinkRelay::Connection {
    // With a delay of 20 ms, up opens 40 ms and down 60 ms after the accept.
    Connection(std::uint64_t id, int clientFd, TimePoint acceptedAt, std::size_t queueBytes,
               Clock::duration delay)
        : id(id),
          client(clientFd),
          acceptedAt(acceptedAt),
          // Set-up: the client's bytes leave after one round trip; the target learns of the
          // connection half a round trip later still.
          up(queueBytes, delay, acceptedAt + 2 * delay),
          down(queueBytes, delay, acceptedAt + 3 * delay) {}

    Socket& socket(Side side) { return side == Side::Client ? client : target; }
    // from() is the direction fed by this side's socket and to() the one written to it: for the
    // client, from() is up and to() is down.
    LinkDirection& from(Side side) { return side == Side::Client ? up : down; }
    LinkDirection& to(Side side) { return side == Side::Client ? down : up; }
    bool& quiet(Side side) { return side == Side::Client ? clientQuiet : targetQuiet; }

    std::uint64_t id;
    Socket client, target;
    bool targetConnecting = false;
    TimePoint acceptedAt;
    LinkDirection up, down;  ///< up: client to target
    // A socket that hung up or failed is polled only while there is something to read or write.
    bool clientQuiet = false, targetQuiet = false;
    // Once set it stays set, and makes closeConnection() reset both sockets.
    bool failed = false;
    // Null while the connection is open, so it also serves as the closed flag that the loop tests
    // before touching the sockets.
    const char* end = nullptr;  ///< how it ended, once closed
    TimePoint closedAt;
};

// The rate turns from megabits into bytes per second: 100 gives 12,500,000. A constructor that
// throws never has its destructor run, so each failure after the listener is created must close it
// here.
LinkRelay::LinkRelay(const RelayOptions& options)
    : queueBytes_(options.effectiveQueueBytes()),
      delay_(std::chrono::milliseconds(options.delayMs)),
      startedAt_(Clock::now()),
      deadline_(startedAt_ + std::chrono::seconds(options.lifetimeSeconds)),
      upLimiter_(options.rateMbit * 1e6 / 8, startedAt_),
      downLimiter_(options.rateMbit * 1e6 / 8, startedAt_) {
    addrinfo hints{};
    // The target may be IPv4 or IPv6. Only the first address found is used, for every connection,
    // and the name is not resolved again.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(options.targetPort);
    const int resolved = ::getaddrinfo(options.targetHost.c_str(), service.c_str(), &hints, &found);
    if (resolved != 0 || found == nullptr) {
        throw std::runtime_error("cannot resolve " + options.targetHost + ": " + ::gai_strerror(resolved));
    }
    // Copied because the result list is freed right after.
    std::memcpy(&target_, found->ai_addr, found->ai_addrlen);
    targetLength_ = found->ai_addrlen;
    ::freeaddrinfo(found);

    // The listener must not block: acceptConnections() calls accept until it reports that nobody
    // is waiting.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw systemError("socket");
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(options.listenPort));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0) {
        // The error is built before the close, which could overwrite errno.
        const std::runtime_error error =
            systemError("cannot listen on 127.0.0.1:" + std::to_string(options.listenPort));
        ::close(listener_);
        throw error;
    }
    // With a listenPort of 0 the system picks a free port; asking the socket gives the real number
    // in both cases.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);

    if (!options.logFile.empty()) {
        log_.open(options.logFile, std::ios::app);
        if (!log_) {
            ::close(listener_);
            throw std::runtime_error("cannot open the log " + options.logFile);
        }
    }
}

LinkRelay::~LinkRelay() {
    if (listener_ >= 0) ::close(listener_);
}

// The wait mask applies only inside ppoll. If the caller keeps its stop signals blocked elsewhere
// and opens them in waitMask, a signal landing between the test of stopRequested and the wait
// still ends the wait at once.
void LinkRelay::run(const volatile std::sig_atomic_t& stopRequested, const sigset_t& waitMask) {
    std::vector<pollfd> polled;
    struct Owner {
        Connection* connection;
        Side side;
    };
    // Runs parallel to polled without the listener: polled[i] belongs to owners[i - 1].
    std::vector<Owner> owners;
    TimePoint now = Clock::now();
    while (stopRequested == 0 && now < deadline_) {
        polled.clear();
        owners.clear();
        const bool listening = !listenerPausedUntil_ || now >= *listenerPausedUntil_;
        if (listening) listenerPausedUntil_.reset();
        // ppoll skips a negative descriptor, so a paused listener keeps its place at index 0 and
        // the other indexes do not shift.
        polled.push_back({listening ? listener_ : -1, POLLIN, 0});
        for (const auto& connection : connections_) {
            for (Side side : {Side::Client, Side::Target}) {
                short events = 0;
                // Writability signals the outcome of a pending connect. The client is read
                // meanwhile, and its bytes wait in the up direction.
                if (side == Side::Target && connection->targetConnecting) {
                    events = POLLOUT;
                } else {
                    if (connection->from(side).wantsInput()) events |= POLLIN;
                    if (connection->to(side).hasOutput()) events |= POLLOUT;
                }
                // ppoll reports hang-ups and errors even when no events are asked for, so leaving
                // a quiet socket in the set would wake the loop again and again.
                if (events == 0 && connection->quiet(side)) continue;
                polled.push_back({connection->socket(side).fd(), events, 0});
                owners.push_back({connection.get(), side});
            }
        }
        // A scheduled time may have passed already, in which case ppoll only checks the sockets
        // and returns.
        const timespec wait = timespecOf(std::max(Clock::duration::zero(), nextWakeUp(now) - now));
        const int ready = ::ppoll(polled.data(), polled.size(), &wait, &waitMask);
        // An interrupted wait is normal: the turn is completed and the loop condition then looks
        // at stopRequested.
        if (ready < 0 && errno != EINTR) throw systemError("ppoll");
        // Taken once after the wait and passed on, so that everything done in this turn carries
        // the same time.
        now = Clock::now();
        if (ready > 0) {
            if (polled[0].revents & POLLIN) acceptConnections(now);
            for (std::size_t i = 1; i < polled.size(); ++i) {
                if (polled[i].revents != 0)
                    handleSocket(*owners[i - 1].connection, owners[i - 1].side, polled[i].revents, now);
            }
        }
        advanceConnections(now);
    }
    // The link goes away under the open connections: both sides see a reset, not a clean end.
    for (const auto& connection : connections_) {
        // Must be set before the close, which picks a reset or a normal close by it.
        connection->failed = true;
        closeConnection(*connection, "stopped", Clock::now());
    }
    connections_.clear();
}

// Takes every waiting client in one go and returns when accept would block or fails in a way that
// retrying at once cannot cure.
void LinkRelay::acceptConnections(TimePoint now) {
    while (true) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            openConnection(fd, now);
            continue;
        }
        // An aborted client concerns only itself; the next one in line can still be accepted.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Out of descriptors or memory: give the open connections time to finish.
            std::cerr << "link-relay: accept: " << std::strerror(errno) << std::endl;
            // The waiting client keeps the listener readable, so without the pause ppoll would
            // return at once and fail again. nextWakeUp() includes the end of the pause.
            listenerPausedUntil_ = now + kListenerPause;
        }
        return;
    }
}

// Without a target socket the connection is destroyed on return: its client is reset at once and
// no log line is written. In the other cases, even when connect fails directly, it joins the list
// and ends through the usual path.
void LinkRelay::openConnection(int clientFd, TimePoint now) {
    auto connection = std::make_unique<Connection>(++lastId_, clientFd, now, queueBytes_, delay_);
    setNoDelay(clientFd);
    const int targetFd = ::socket(target_.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (targetFd < 0) {
        std::cerr << "link-relay: socket: " << std::strerror(errno) << std::endl;
        connection->client.resetOnClose();
        return;
    }
    connection->target.adopt(targetFd);
    setNoDelay(targetFd);
    if (::connect(targetFd, reinterpret_cast<const sockaddr*>(&target_), targetLength_) != 0) {
        if (errno == EINPROGRESS) {
            connection->targetConnecting = true;
        } else {
            // The client learns of the failure over the link, not at once: with a delay of 25 ms,
            // down opens at 75 ms and the reset arrives 100 ms after the accept.
            failSide(*connection, Side::Target, now);
        }
    }
    connections_.push_back(std::move(connection));
}

// Only reads and records failures; writing and closing are left to advanceConnections() later in
// the same turn.
void LinkRelay::handleSocket(Connection& connection, Side side, short events, TimePoint now) {
    if (connection.end != nullptr) return;
    const int fd = connection.socket(side).fd();
    if (side == Side::Target && connection.targetConnecting) {
        if ((events & (POLLOUT | POLLERR | POLLHUP)) == 0) return;
        connection.targetConnecting = false;
        // A connect that failed also wakes the poll, so only the socket's error tells success from
        // failure.
        if (pendingSocketError(fd) != 0) failSide(connection, side, now);
        return;
    }
    // Bytes that came before a reset are still read and passed on; the reset follows them.
    LinkDirection& incoming = connection.from(side);
    // A hang-up or error also leads to a read, which collects remaining bytes or brings up the
    // failure. A FIN needs no action here, since readFrom() records it.
    if ((events & (POLLIN | POLLHUP | POLLERR)) && incoming.wantsInput()) {
        if (incoming.readFrom(fd, now) == IoResult::Failed) return failSide(connection, side, now);
    }
    // Catches an error that no read has reported, for example while a full queue keeps the socket
    // from being read.
    if ((events & POLLERR) && pendingSocketError(fd) != 0) return failSide(connection, side, now);
    if (events & POLLHUP) connection.quiet(side) = true;
}

// The order matters. Serving first lets bytes sent with a zero delay land in the same turn, and
// flushing before deliverEnds() lets an end go out right behind the last byte, since endDue()
// holds it until all are written.
void LinkRelay::advanceConnections(TimePoint now) {
    std::vector<RateLimiter::Member> ups, downs;
    for (const auto& connection : connections_) {
        // Both lists are rebuilt each turn, so they never point at a connection erased in an
        // earlier one.
        ups.push_back({connection->id, &connection->up});
        downs.push_back({connection->id, &connection->down});
    }
    upLimiter_.serve(ups, now);
    downLimiter_.serve(downs, now);
    for (const auto& connection : connections_) {
        connection->up.advance(now);
        connection->down.advance(now);
        flush(*connection, Side::Target, now);
        flush(*connection, Side::Client, now);
        deliverEnds(*connection, now);
        // Both directions must be finished: after one side's FIN the other may go on sending. A
        // reset delivered by deliverEnds() has closed the connection already, hence the test of
        // end.
        if (connection->end == nullptr && connection->up.finished() && connection->down.finished()) {
            closeConnection(*connection, connection->failed ? "reset" : "closed", now);
        }
    }
    // Nothing is erased before this point, as the loop above walks the same vector.
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& connection) { return connection->end != nullptr; }),
                       connections_.end());
}

// While the target is connecting, landed bytes stay in the ring and go out after the connect. A
// failed write means that the receiver's own socket broke, so that side is the one to fail.
void LinkRelay::flush(Connection& connection, Side receiver, TimePoint now) {
    if (connection.end != nullptr || (receiver == Side::Target && connection.targetConnecting)) return;
    LinkDirection& outgoing = connection.to(receiver);
    if (outgoing.hasOutput() && outgoing.writeTo(connection.socket(receiver).fd(), now) == IoResult::Failed) {
        failSide(connection, receiver, now);
    }
}

void LinkRelay::deliverEnds(Connection& connection, TimePoint now) {
    for (Side receiver : {Side::Target, Side::Client}) {
        if (connection.end != nullptr) return;
        // The end waits for the connect too; shutting down or resetting comes only once its
        // outcome is known.
        if (receiver == Side::Target && connection.targetConnecting) continue;
        LinkDirection& outgoing = connection.to(receiver);
        switch (outgoing.endDue(now)) {
            case LinkDirection::End::None:
                break;
            // Shutting down the write side passes on the FIN and leaves the opposite direction
            // running.
            case LinkDirection::End::Finish:
                ::shutdown(connection.socket(receiver).fd(), SHUT_WR);
                outgoing.markEndDelivered();
                break;
            case LinkDirection::End::Reset:
                // A reset ends the whole connection, including bytes still under way in the other
                // direction.
                connection.failed = true;
                closeConnection(connection, "reset", now);
                break;
        }
    }
}

// Treats the two directions differently: bytes already read from the failed side still travel to
// its peer, followed by a reset, while bytes meant for the failed side are dropped. With nothing
// left to read or write and quiet set, its socket is no longer polled.
void LinkRelay::failSide(Connection& connection, Side side, TimePoint now) {
    connection.failed = true;
    connection.from(side).senderFailed(now);
    connection.to(side).drop();
    connection.quiet(side) = true;
    if (side == Side::Target) connection.targetConnecting = false;
}

// The linger option must be set before the sockets close, and end and closedAt before the log
// line, which prints them. The object itself stays in the list until its owner erases it.
void LinkRelay::closeConnection(Connection& connection, const char* how, TimePoint now) {
    connection.end = how;
    connection.closedAt = now;
    if (connection.failed) {
        connection.client.resetOnClose();
        connection.target.resetOnClose();
    }
    connection.client.close();
    connection.target.close();
    writeLogLine(connection);
}

// Returns the earliest of the deadline, the limiters' next turns, the end of a listener pause and
// each direction's next event. Anything that must happen without socket activity has to be
// considered here, or it waits for an unrelated wake-up.
TimePoint LinkRelay::nextWakeUp(TimePoint now) const {
    TimePoint next = deadline_;
    const auto consider = [&next](std::optional<TimePoint> when) {
        if (when && *when < next) next = *when;
    };
    consider(upLimiter_.nextServe());
    consider(downLimiter_.nextServe());
    consider(listenerPausedUntil_);
    for (const auto& connection : connections_) {
        consider(connection->up.nextEvent(now));
        consider(connection->down.nextEvent(now));
    }
    return next;
}

// Appends one JSON object per connection, on its own line and flushed at once. Times count from
// the start of the relay, so lines can be compared with each other; "bytes" is what the receiver
// was given, "bytesIn" what was read from the sender.
void LinkRelay::writeLogLine(const Connection& connection) {
    if (!log_.is_open()) return;
    log_ << "{\"id\":" << connection.id
         << ",\"acceptedMs\":" << millisecondsText(connection.acceptedAt, startedAt_)
         << ",\"closedMs\":" << millisecondsText(connection.closedAt, startedAt_) << ",\"end\":\""
         << connection.end << "\",\"up\":" << trafficJson(connection.up.traffic(), startedAt_)
         << ",\"down\":" << trafficJson(connection.down.traffic(), startedAt_) << "}" << std::endl;
}

}  // namespace link_relay
