#include "platform/SocketQueues.h"

#include "platform/NetworkStartup.h"

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace vantorel {
namespace {

using Clock = std::chrono::steady_clock;

// A connected loopback pair whose peer has not read anything yet, with our end's send buffer full.
struct StuffedPair {
    Poco::Net::ServerSocket server{Poco::Net::SocketAddress("127.0.0.1", 0)};
    Poco::Net::StreamSocket ours{server.address()};
    Poco::Net::StreamSocket peer{server.acceptConnection()};
    std::uint64_t written = 0;

    StuffedPair() {
        const std::string block(64 * 1024, 'x');
        ours.setBlocking(false);
        for (int round = 0; round < 4096; ++round) {
            int sent = 0;
            try {
                sent = ours.sendBytes(block.data(), static_cast<int>(block.size()));
            } catch (const Poco::Exception&) {
                // The buffers are full: "would block" on a non-blocking socket.
            }
            if (sent <= 0) break;
            written += static_cast<std::uint64_t>(sent);
        }
        ours.setBlocking(true);
    }

    platform::SocketHandle oursHandle() { return ours.impl()->sockfd(); }
    platform::SocketHandle peerHandle() { return peer.impl()->sockfd(); }
};

// Polls `condition` for up to 5 s.
template <typename Condition>
bool eventually(Condition condition) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(5);
    while (!condition() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return condition();
}

TEST(SocketQueues, BytesNotYetTakenByThePeerAreCountedUntilItReadsThem) {
    platform::startNetworking();
    StuffedPair pair;
    ASSERT_GT(pair.written, 0u);
    EXPECT_GT(platform::sendBacklogLimit(pair.oursHandle()), 0u);
    EXPECT_TRUE(eventually([&] { return platform::unreadBytes(pair.peerHandle()) > 0; }));
    const std::optional<std::uint64_t> undelivered = platform::undeliveredBytes(pair.oursHandle());
    // Windows does not say; everywhere else the full send buffer is undelivered.
    if (undelivered) {
        EXPECT_GT(*undelivered, 0u);
    }

    pair.peer.setReceiveTimeout(Poco::Timespan(5, 0));
    char buffer[64 * 1024];
    for (std::uint64_t read = 0; read < pair.written;) {
        const int got = pair.peer.receiveBytes(buffer, sizeof buffer);
        ASSERT_GT(got, 0);
        read += static_cast<std::uint64_t>(got);
    }
    EXPECT_EQ(platform::unreadBytes(pair.peerHandle()), 0u);
    if (undelivered) {
        EXPECT_TRUE(eventually([&] { return platform::undeliveredBytes(pair.oursHandle()) == 0u; }));
    }
}

// A peer that closes with bytes unread resets the connection: nothing more can be delivered.
TEST(SocketQueues, AResetConnectionHasNothingLeftToDeliver) {
    platform::startNetworking();
    StuffedPair pair;
    if (!platform::undeliveredBytes(pair.oursHandle())) GTEST_SKIP() << "the system does not say";
    pair.peer.close();
    EXPECT_TRUE(eventually([&] { return platform::undeliveredBytes(pair.oursHandle()) == 0u; }));
}

}  // namespace
}  // namespace vantorel
