// The proxies the connection tests use, checked with a plain CONNECT request: tinyproxy (a real
// proxy, with and without Basic authentication) and the in-process FakeProxy.

#include "support/FakeProxy.h"
#include "support/TinyproxyProcess.h"

#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A loopback TCP server that sends back what it receives, one connection after another, until it is
// destroyed (or 60 s have passed).
class EchoServer {
  public:
    EchoServer() : server_(Poco::Net::SocketAddress("127.0.0.1", 0)), thread_([this] { serve(); }) {}
    ~EchoServer() {
        stopping_ = true;
        thread_.join();
    }
    int port() const { return server_.address().port(); }

  private:
    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
            try {
                if (!server_.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::StreamSocket connection = server_.acceptConnection();
                connection.setReceiveTimeout(Poco::Timespan(5, 0));
                char buffer[1024];
                for (int count; (count = connection.receiveBytes(buffer, sizeof buffer)) > 0;)
                    connection.sendBytes(buffer, count);
            } catch (const Poco::Exception&) {
            }
        }
    }

    Poco::Net::ServerSocket server_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

struct ConnectResult {
    int status = 0;
    std::string throughTunnel;  // what came back through the tunnel for "ping"
};

// Asks the proxy at `proxyPort` for a tunnel to 127.0.0.1:`targetPort`; when it opens, sends "ping".
ConnectResult connectThrough(int proxyPort, int targetPort, const std::string& user = "",
                             const std::string& password = "") {
    Poco::Net::HTTPClientSession session("127.0.0.1", static_cast<Poco::UInt16>(proxyPort));
    session.setTimeout(Poco::Timespan(10, 0));
    const std::string target = "127.0.0.1:" + std::to_string(targetPort);
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_CONNECT, target,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.setHost(target);
    if (!user.empty()) Poco::Net::HTTPBasicCredentials(user, password).proxyAuthenticate(request);
    session.sendRequest(request);
    Poco::Net::HTTPResponse response;
    session.receiveResponse(response);
    ConnectResult result;
    result.status = response.getStatus();
    if (result.status != 200) return result;
    Poco::Net::StreamSocket tunnel = session.detachSocket();
    tunnel.setReceiveTimeout(Poco::Timespan(5, 0));
    tunnel.sendBytes("ping", 4);
    char buffer[16];
    try {
        for (int count;
             result.throughTunnel.size() < 4 && (count = tunnel.receiveBytes(buffer, sizeof buffer)) > 0;)
            result.throughTunnel.append(buffer, static_cast<std::size_t>(count));
    } catch (const Poco::Exception&) {  // reset by the peer: nothing more came back
    }
    return result;
}

TEST(TinyproxyProcess, TunnelsToALoopbackServer) {
    EchoServer echo;
    TinyproxyProcess proxy;
    const ConnectResult result = connectThrough(proxy.port(), echo.port());
    EXPECT_EQ(result.status, 200) << proxy.log();
    EXPECT_EQ(result.throughTunnel, "ping");
    EXPECT_TRUE(proxy.logContains("CONNECT 127.0.0.1:" + std::to_string(echo.port()))) << proxy.log();
}

TEST(TinyproxyProcess, BasicAuthenticationLetsOnlyTheRightPasswordThrough) {
    EchoServer echo;
    TinyproxyProcess proxy({"alice", "s3cret"});
    const ConnectResult right = connectThrough(proxy.port(), echo.port(), "alice", "s3cret");
    EXPECT_EQ(right.status, 200) << proxy.log();
    EXPECT_EQ(right.throughTunnel, "ping");
    EXPECT_EQ(connectThrough(proxy.port(), echo.port()).status, 407) << proxy.log();
    // tinyproxy 1.11 answers wrong credentials with "401 Unauthorized" (and WWW-Authenticate), not 407.
    const int wrong = connectThrough(proxy.port(), echo.port(), "alice", "wrong").status;
    EXPECT_TRUE(wrong == 401 || wrong == 407) << wrong << "\n" << proxy.log();
}

TEST(FakeProxy, AnswersTheChosenStatusAndRecordsTheRequest) {
    FakeProxy refusing("HTTP/1.1 502 Bad Gateway");
    EXPECT_EQ(connectThrough(refusing.port(), 9, "alice", "s3cret").status, 502);
    const auto requests = refusing.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("CONNECT 127.0.0.1:9 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("Proxy-Authorization: Basic YWxpY2U6czNjcmV0"), std::string::npos);
}

TEST(FakeProxy, OpensATunnelThatClosesAtOnce) {
    FakeProxy dropping("HTTP/1.1 200 Connection established");
    const ConnectResult result = connectThrough(dropping.port(), 9);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.throughTunnel, "");
}

}  // namespace
