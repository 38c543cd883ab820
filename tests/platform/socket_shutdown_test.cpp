#include "platform/SocketShutdown.h"

#include "platform/NetworkStartup.h"

#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// A connected pair on loopback: ours and the peer's end.
struct Pair {
    Poco::Net::ServerSocket server{Poco::Net::SocketAddress("127.0.0.1", 0)};
    Poco::Net::StreamSocket ours{server.address()};
    Poco::Net::StreamSocket peer{server.acceptConnection()};

    // Waits (bounded) until what the peer did has reached our end.
    void settle() { ours.poll(Poco::Timespan(5, 0), Poco::Net::Socket::SELECT_READ); }
};

TEST(SocketShutdown, APeerThatClosedIsToldFromOneThatSentBytesOrNothing) {
    platform::startNetworking();
    Pair idle;
    EXPECT_FALSE(platform::peerHasClosed(idle.ours.impl()->sockfd()));

    // Bytes waiting to be read (a TLS session ticket after the handshake, say) do not count.
    Pair talking;
    talking.peer.sendBytes("x", 1);
    talking.settle();
    EXPECT_FALSE(platform::peerHasClosed(talking.ours.impl()->sockfd()));

    Pair closed;
    closed.peer.shutdownSend();
    closed.settle();
    EXPECT_TRUE(platform::peerHasClosed(closed.ours.impl()->sockfd()));
}

}  // namespace
}  // namespace vantorel
