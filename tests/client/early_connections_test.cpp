// Connections opened early: one the service has closed while it waited is not counted as ready when
// it is asked for again, so a new one opens in its stead before the call needs it.
#include "ClientTestSupport.h"

#include "client/Connections.h"

#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Path.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <list>
#include <thread>

namespace vantorel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A TLS server (the simulator's certificate, no session tickets, so nothing is left unread on an
// idle connection) that closes the first connection right after its handshake and keeps every later
// one open until it ends (`lifetime`).
class ClosingFirstServer {
  public:
    explicit ClosingFirstServer(const std::string& certificateFolder,
                                std::chrono::seconds lifetime = std::chrono::seconds(30))
        : context(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE,
                                         certificateFolder + "/server.key", certificateFolder + "/server.pem",
                                         "", Poco::Net::Context::VERIFY_NONE)),
          deadline(Clock::now() + lifetime) {
        SSL_CTX_set_num_tickets(context->sslContext(), 0);
        server = std::make_unique<Poco::Net::SecureServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0), 64,
                                                                 context);
        thread = std::thread([this] { serve(); });
    }
    ~ClosingFirstServer() {
        stopping = true;
        thread.join();
    }
    int port() const { return server->address().port(); }
    int accepted() const { return acceptedCount; }

  private:
    bool running() const { return !stopping && Clock::now() < deadline; }

    void serve() {
        std::list<Poco::Net::SecureStreamSocket> held;
        while (running()) {
            try {
                if (!server->poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::SecureStreamSocket connection(server->acceptConnection());
                connection.setReceiveTimeout(Poco::Timespan(5, 0));
                connection.completeHandshake();
                // The TCP connection alone, as a server may end one past its idle limit.
                if (++acceptedCount == 1)
                    connection.abort();
                else
                    held.push_back(connection);
            } catch (const Poco::Exception&) {
                // A client that went away; the test says what it saw.
            }
        }
    }

    Poco::Net::Context::Ptr context;
    std::unique_ptr<Poco::Net::SecureServerSocket> server;
    Clock::time_point deadline;
    std::atomic<bool> stopping{false};
    std::atomic<int> acceptedCount{0};
    std::thread thread;
};

class EarlyConnections : public ClientTest {};

TEST_F(EarlyConnections, AnEarlyConnectionTheServiceClosedIsReplacedWhenAskedForAgain) {
    ClosingFirstServer service(Poco::Path(simulator.caFile()).parent().toString());
    Connections connections({});
    const ConnectionTimeouts timeouts{Poco::Timespan(3, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0)};
    connections.openEarly("task submission", "localhost", static_cast<std::uint16_t>(service.port()),
                          timeouts);
    // Asked for again (as a call about to need it does) until the second one opens; a closed one
    // still holding its place never lets it.
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(10);
    while (service.accepted() < 2 && Clock::now() < giveUp) {
        connections.openEarly("task submission", "localhost", static_cast<std::uint16_t>(service.port()),
                              timeouts);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(service.accepted(), 2);
    // The call takes the new one: no third connection.
    TlsConnection taken = connections.open("localhost", static_cast<std::uint16_t>(service.port()), timeouts,
                                           "task submission");
    EXPECT_NE(taken.tls, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(service.accepted(), 2);
}

}  // namespace
}  // namespace vantorel::testing
