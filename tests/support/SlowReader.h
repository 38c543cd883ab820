#ifndef VANTOREL_TESTS_SUPPORT_SLOWREADER_H
#define VANTOREL_TESTS_SUPPORT_SLOWREADER_H

// A loopback TCP relay in front of a server that reads what its clients send slowly: at a capped
// rate, and optionally not at all after a number of bytes. Its receive buffer is small, so a
// client's writes pile up in the client's own send buffer, as on a slow uplink; what the server
// sends back passes at once, or after a fixed delay (a long way back). TLS passes through
// unchanged, so a client talks to the server as if directly (name it "localhost" for the
// simulator's certificate).
//
//   SlowReader link(simulator.port(), 1000 * 1000);   // 1 MB/s towards the server
//   link.delayReplies(std::chrono::milliseconds(300)); // optional, before the first connection
//   ... connect to https://localhost:link.port() ...
//   link.lastByteForwarded()                           // when the client's last byte went on
//
// Every connection is served by a thread of its own; every wait is bounded (`lifetime` in all) and
// the destructor stops the threads and closes every socket.

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class SlowReader {
  public:
    using Clock = std::chrono::steady_clock;

    // Listens on `listenHost` ("::1" for IPv6); the server is at 127.0.0.1:targetPort.
    SlowReader(int targetPort, std::uint64_t bytesPerSecond,
               std::uint64_t readLimit = std::numeric_limits<std::uint64_t>::max(),
               std::chrono::seconds lifetime = std::chrono::seconds(60),
               const std::string& listenHost = "127.0.0.1")
        : target_("127.0.0.1", static_cast<Poco::UInt16>(targetPort)),
          bytesPerSecond_(bytesPerSecond),
          readLimit_(readLimit),
          deadline_(Clock::now() + lifetime) {
        const Poco::Net::SocketAddress listenAddress(listenHost, 0);
        if (listenAddress.family() == Poco::Net::SocketAddress::IPv6)
            server_.bind6(listenAddress, false, false, true);
        else
            server_.bind(listenAddress);
        // Inherited by every accepted connection: the client's bytes wait on its side of the link.
        server_.setReceiveBufferSize(16 * 1024);
        server_.listen();
        acceptor_ = std::thread([this] { accept(); });
    }

    ~SlowReader() {
        stopping_ = true;
        acceptor_.join();
        for (std::thread& pump : pumps_) pump.join();
    }

    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    int port() const { return server_.address().port(); }

    // What the server sends reaches the client `delay` later (set before the first connection).
    void delayReplies(std::chrono::milliseconds delay) { replyDelay_ = delay; }

    // When the last byte a client sent so far was passed on to the server.
    std::optional<Clock::time_point> lastByteForwarded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastForwarded_;
    }

  private:
    bool running() const { return !stopping_ && Clock::now() < deadline_; }

    void accept() {
        while (running()) {
            try {
                if (!server_.poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::StreamSocket client = server_.acceptConnection();
                pumps_.emplace_back([this, client]() mutable { relay(client); });
            } catch (const Poco::Exception&) {
                // A connection that failed to come up; the next one may.
            }
        }
    }

    // Passes bytes both ways until both ends have closed, the client's way within the rate budget.
    void relay(Poco::Net::StreamSocket client) {
        try {
            Poco::Net::StreamSocket server(target_);
            // A peer that stops reading must not hold the relay beyond its lifetime.
            client.setSendTimeout(Poco::Timespan(5, 0));
            server.setSendTimeout(Poco::Timespan(5, 0));
            const Clock::time_point start = Clock::now();
            std::uint64_t forwarded = 0;
            bool clientEnded = false, serverEnded = false, serverEndPassed = false;
            // The server's bytes on their way back, each piece with the time it reaches the client.
            std::deque<std::pair<Clock::time_point, std::string>> replies;
            char buffer[16 * 1024];
            while (running() && !(clientEnded && serverEndPassed)) {
                bool moved = false;
                if (!serverEnded && server.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
                    const int count = server.receiveBytes(buffer, sizeof buffer);
                    if (count <= 0)
                        serverEnded = true;
                    else
                        replies.emplace_back(Clock::now() + replyDelay_.load(), std::string(buffer, count));
                    moved = true;
                }
                while (!replies.empty() && replies.front().first <= Clock::now()) {
                    sendAll(client, replies.front().second.data(), static_cast<int>(replies.front().second.size()));
                    replies.pop_front();
                    moved = true;
                }
                if (serverEnded && replies.empty() && !serverEndPassed) {
                    serverEndPassed = true;
                    client.shutdownSend();
                }
                const std::uint64_t allowed =
                    std::min(readLimit_, budgetAt(start)) - std::min(readLimit_, forwarded);
                const std::uint64_t room = std::min<std::uint64_t>(allowed, sizeof buffer);
                if (!clientEnded && room > 0 &&
                    client.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ)) {
                    const int count = client.receiveBytes(buffer, static_cast<int>(room));
                    if (count <= 0) {
                        clientEnded = true;
                        server.shutdownSend();
                    } else {
                        sendAll(server, buffer, count);
                        forwarded += static_cast<std::uint64_t>(count);
                        std::lock_guard<std::mutex> lock(mutex_);
                        lastForwarded_ = Clock::now();
                    }
                    moved = true;
                }
                if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        } catch (const Poco::Exception&) {
            // Either end went away: the connection is over.
        }
    }

    std::uint64_t budgetAt(Clock::time_point start) const {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return static_cast<std::uint64_t>(seconds * static_cast<double>(bytesPerSecond_));
    }

    static void sendAll(Poco::Net::StreamSocket& socket, const char* data, int length) {
        while (length > 0) {
            const int sent = socket.sendBytes(data, length);
            if (sent <= 0) throw Poco::IOException("the peer stopped reading");
            data += sent;
            length -= sent;
        }
    }

    Poco::Net::SocketAddress target_;
    std::uint64_t bytesPerSecond_;
    std::uint64_t readLimit_;
    std::atomic<std::chrono::milliseconds> replyDelay_{std::chrono::milliseconds(0)};
    Clock::time_point deadline_;
    Poco::Net::ServerSocket server_;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::list<std::thread> pumps_;  // touched by the acceptor only, until it has been joined
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> lastForwarded_;
};

#endif  // VANTOREL_TESTS_SUPPORT_SLOWREADER_H
