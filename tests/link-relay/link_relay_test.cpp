// Black-box tests of link-relay: the relay runs as a child process in front of a small loopback
// server of the test's own. They check what arrives, in what order, and lower bounds on when (a
// lower bound is the link's behaviour; the tests never assert that anything is fast).

#include <gtest/gtest.h>

#include "tests/support/BackgroundProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kIoTimeout = 20s;  // bound of every blocking socket call in these tests

long long milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A socket descriptor, closed on destruction. Blocking calls on it give up after kIoTimeout.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {
        if (fd_ < 0) throw systemError("socket");
        const timeval timeout{std::chrono::duration_cast<std::chrono::seconds>(kIoTimeout).count(), 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    }
    ~Socket() { close(); }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

std::unique_ptr<Socket> connectTo(int port, int sendBuffer = 0) {
    auto socket = std::make_unique<Socket>(::socket(AF_INET, SOCK_STREAM, 0));
    if (sendBuffer > 0) ::setsockopt(socket->fd(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    const sockaddr_in address = loopback(port);
    if (::connect(socket->fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw systemError("connect");
    }
    return socket;
}

void sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) throw systemError("send");
        sent += static_cast<std::size_t>(count);
    }
}

// Reads until the peer's end (or `count` bytes when given); throws on a time-out or error.
std::string receive(int fd, std::size_t count = SIZE_MAX, std::atomic<std::size_t>* progress = nullptr) {
    std::string bytes;
    char buffer[64 * 1024];
    while (bytes.size() < count) {
        const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (got < 0) throw systemError("recv");
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (progress != nullptr) *progress = bytes.size();
    }
    return bytes;
}

// Runs `work` in a thread; what it throws is kept for the test to report instead of ending the program.
class Worker {
  public:
    template <typename Work>
    explicit Worker(Work work)
        : thread_([this, work] {
              try {
                  work();
              } catch (const std::exception& error) {
                  failure_ = error.what();
              }
          }) {}
    ~Worker() { join(); }
    // Waits for the work; returns what it threw ("" when nothing).
    std::string join() {
        if (thread_.joinable()) thread_.join();
        return failure_;
    }

  private:
    std::string failure_;
    std::thread thread_;
};

std::string randomBytes(std::size_t count) {
    std::mt19937 generator(20240611);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// A loopback server answering each connection in a thread of its own: Echo sends back what it
// reads and ends its side after the client's end; Sink reads and discards until the end; Reset
// answers the first bytes with kResetAnswer and resets the connection. Stops (and ends its
// connections) on destruction.
class LoopbackServer {
  public:
    enum class Mode { Echo, Sink, Reset };
    static constexpr const char* kResetAnswer = "half an answer";

    explicit LoopbackServer(Mode mode) : mode_(mode), listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_.fd(), 16) != 0 ||
            ::getsockname(listener_.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw systemError("listen");
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptConnections(); });
    }

    ~LoopbackServer() {
        stopping_ = true;
        acceptor_.join();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& connection : connections_) {
                if (connection->fd() >= 0) ::shutdown(connection->fd(), SHUT_RDWR);
            }
        }
        for (std::thread& handler : handlers_) handler.join();
    }

    int port() const { return port_; }

  private:
    void acceptConnections() {
        const auto deadline = Clock::now() + 120s;
        while (!stopping_ && Clock::now() < deadline) {
            pollfd waiting{listener_.fd(), POLLIN, 0};
            if (::poll(&waiting, 1, 50) != 1) continue;
            const int accepted = ::accept(listener_.fd(), nullptr, nullptr);
            if (accepted < 0) continue;
            auto connection = std::make_shared<Socket>(accepted);
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.push_back(connection);
            handlers_.emplace_back([this, connection] { serve(*connection); });
        }
    }

    void serve(Socket& connection) {
        const int fd = connection.fd();
        char buffer[64 * 1024];
        ssize_t got;
        if (mode_ == Mode::Reset) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
            ::send(fd, kResetAnswer, std::strlen(kResetAnswer), MSG_NOSIGNAL);
            const linger abortive{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            std::lock_guard<std::mutex> lock(mutex_);
            connection.close();
            return;
        }
        while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            if (mode_ == Mode::Echo && ::send(fd, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got)
                return;
        }
        if (got == 0) ::shutdown(fd, SHUT_WR);
    }

    Mode mode_;
    Socket listener_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Socket>> connections_;
    std::vector<std::thread> handlers_;
};

// The relay program as a child process in front of `targetPort`, with a short lifetime; ended by
// its pid (SIGTERM, then SIGKILL after a bounded wait) on destruction.
class RelayProcess {
  public:
    RelayProcess(int targetPort, const std::vector<std::string>& linkOptions) {
        folder_ = BackgroundProcess::temporaryFolder("link-relay-test-");
        std::vector<std::string> arguments{
            LINK_RELAY_PROGRAM,     "--target", "127.0.0.1:" + std::to_string(targetPort),
            "--lifetime",           "60",       "--ready-file",
            folder_ + "/ready.json"};
        arguments.insert(arguments.end(), linkOptions.begin(), linkOptions.end());
        start(arguments);
        waitUntilReady();
    }

    ~RelayProcess() {
        process_.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    int port() const { return port_; }

  private:
    void start(std::vector<std::string>& arguments) { process_.start(arguments, folder_ + "/relay.out"); }

    void waitUntilReady() {
        const auto deadline = Clock::now() + 20s;
        while (Clock::now() < deadline) {
            if (!process_.running()) throw std::runtime_error("link-relay ended before it was ready");
            std::ifstream ready(folder_ + "/ready.json");
            std::string text((std::istreambuf_iterator<char>(ready)), std::istreambuf_iterator<char>());
            const std::size_t digits = text.find_first_of("0123456789");
            if (digits != std::string::npos) {
                port_ = std::stoi(text.substr(digits));
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        throw std::runtime_error("link-relay did not get ready");
    }

    std::string folder_;
    BackgroundProcess process_;
    int port_ = 0;
};

TEST(LinkRelay, BytesArriveIntactBothWaysAndEachHalfCloseFollowsTheData) {
    LoopbackServer echo(LoopbackServer::Mode::Echo);
    RelayProcess relay(echo.port(), {"--delay-ms", "5", "--rate-mbit", "200", "--queue-bytes", "65536"});
    const std::string sent = randomBytes(3 * 1024 * 1024);

    const auto client = connectTo(relay.port());
    // The client ends its side after the last byte and keeps reading: the echo server answers that
    // end with its own after the echo, so the client reading to the end sees both half-closes pass.
    Worker writer([&] {
        sendAll(client->fd(), sent);
        ::shutdown(client->fd(), SHUT_WR);
    });
    std::string echoed;
    EXPECT_NO_THROW(echoed = receive(client->fd()));
    EXPECT_EQ(writer.join(), "");
    EXPECT_EQ(echoed.size(), sent.size());
    EXPECT_TRUE(echoed == sent) << "the bytes came back changed or out of order";
}

TEST(LinkRelay, ResetOfTheTargetReachesTheClientAfterTheBytesBeforeIt) {
    LoopbackServer resetting(LoopbackServer::Mode::Reset);
    RelayProcess relay(resetting.port(), {"--delay-ms", "20"});

    const auto client = connectTo(relay.port());
    sendAll(client->fd(), "request");
    std::string answer;
    char buffer[256];
    ssize_t got;
    while ((got = ::recv(client->fd(), buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    const int error = got < 0 ? errno : 0;
    EXPECT_EQ(error, ECONNRESET) << (got == 0 ? "the connection ended without a reset"
                                              : std::strerror(error));
    EXPECT_EQ(answer, LoopbackServer::kResetAnswer);
}

TEST(LinkRelay, ConnectionSetUpAndEachExchangeCostRoundTrips) {
    LoopbackServer echo(LoopbackServer::Mode::Echo);
    RelayProcess relay(echo.port(), {"--delay-ms", "100"});

    const auto start = Clock::now();
    const auto client = connectTo(relay.port());
    sendAll(client->fd(), "ping");
    EXPECT_EQ(receive(client->fd(), 4), "ping");
    const auto firstAnswer = Clock::now() - start;
    sendAll(client->fd(), "pong");
    EXPECT_EQ(receive(client->fd(), 4), "pong");
    const auto secondExchange = Clock::now() - start - firstAnswer;

    // One round trip of 200 ms to set up the connection, one for the echo.
    EXPECT_GE(milliseconds(firstAnswer), 399);
    EXPECT_GE(milliseconds(secondExchange), 199);
}

TEST(LinkRelay, RateCapHoldsABulkTransferAndASmallExchangeIsNotStuckBehindIt) {
    LoopbackServer echo(LoopbackServer::Mode::Echo);
    RelayProcess relay(echo.port(), {"--delay-ms", "10", "--rate-mbit", "8"});
    const std::string bulk = randomBytes(1024 * 1024);

    const auto start = Clock::now();
    const auto bulkClient = connectTo(relay.port());
    Worker writer([&] {
        sendAll(bulkClient->fd(), bulk);
        ::shutdown(bulkClient->fd(), SHUT_WR);
    });
    std::atomic<std::size_t> bulkEchoed{0};
    std::string echoed;
    Worker reader([&] { echoed = receive(bulkClient->fd(), SIZE_MAX, &bulkEchoed); });

    // Once the bulk echo flows, a small exchange on a second connection.
    const auto waitLimit = Clock::now() + kIoTimeout;
    while (bulkEchoed < 64 * 1024 && Clock::now() < waitLimit) std::this_thread::sleep_for(1ms);
    const auto smallClient = connectTo(relay.port());
    sendAll(smallClient->fd(), "small request");
    const std::string smallAnswer = receive(smallClient->fd(), 13);
    const std::size_t bulkEchoedMeanwhile = bulkEchoed;

    EXPECT_EQ(writer.join(), "");
    EXPECT_EQ(reader.join(), "");
    const auto bulkDuration = Clock::now() - start;
    EXPECT_EQ(smallAnswer, "small request");
    EXPECT_TRUE(echoed == bulk);
    // Served round-robin, the small exchange finishes long before the bulk does.
    EXPECT_LT(bulkEchoedMeanwhile, bulk.size() / 2);
    // 1 MiB at 8 Mbit/s (10^6 bytes/s) each way takes at least 1.05 s.
    EXPECT_GE(milliseconds(bulkDuration), 950);
}

TEST(LinkRelay, BoundedQueueHoldsAFastSenderBack) {
    LoopbackServer sink(LoopbackServer::Mode::Sink);
    RelayProcess relay(sink.port(), {"--delay-ms", "10", "--rate-mbit", "8", "--queue-bytes", "65536"});
    const auto client = connectTo(relay.port(), 256 * 1024);
    ::fcntl(client->fd(), F_SETFL, ::fcntl(client->fd(), F_GETFL) | O_NONBLOCK);

    // For a second, the client pushes as much as the relay takes; the link carries about 1 MB in
    // that time. Without flow control the relay would take everything offered at loopback speed.
    const std::string chunk(1024 * 1024, 'x');
    const std::size_t offered = 64 * chunk.size();
    std::size_t accepted = 0;
    const auto end = Clock::now() + 1s;
    while (Clock::now() < end && accepted < offered) {
        const ssize_t count = ::send(client->fd(), chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (count > 0) {
            accepted += static_cast<std::size_t>(count);
        } else {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
            pollfd writable{client->fd(), POLLOUT, 0};
            ::poll(&writable, 1, 10);
        }
    }
    EXPECT_LT(accepted, 16 * chunk.size());
}

}  // namespace
