// TLS sessions: a client's later connections to a server resume a session that server handed out
// before (each one once), and another client's never do.
#include "ClientTestSupport.h"

#include "client/Connections.h"

#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Path.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vantorel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A TLS 1.3 server (the simulator's certificate, two session tickets a connection, as OpenSSL sends
// by default) that greets every connection with one byte and notes whether its handshake resumed a
// session. It stops when the test ends or after `lifetime`.
class GreetingServer {
  public:
    explicit GreetingServer(const std::string& certificateFolder,
                            std::chrono::seconds lifetime = std::chrono::seconds(30))
        : context(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE,
                                         certificateFolder + "/server.key", certificateFolder + "/server.pem",
                                         "", Poco::Net::Context::VERIFY_NONE)),
          deadline(Clock::now() + lifetime) {
        server = std::make_unique<Poco::Net::SecureServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0), 64,
                                                                 context);
        thread = std::thread([this] { serve(); });
    }
    ~GreetingServer() {
        stopping = true;
        thread.join();
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(server->address().port()); }
    std::vector<bool> resumed() const {
        std::lock_guard<std::mutex> lock(mutex);
        return handshakes;
    }

  private:
    void serve() {
        while (!stopping && Clock::now() < deadline) {
            try {
                if (!server->poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::SecureStreamSocket connection(server->acceptConnection());
                connection.setReceiveTimeout(Poco::Timespan(5, 0));
                connection.completeHandshake();
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    handshakes.push_back(connection.sessionWasReused());
                }
                connection.sendBytes("!", 1);
                char ignored = 0;
                connection.receiveBytes(&ignored, 1);  // until the client closes
            } catch (const Poco::Exception&) {
                // A client that went away; the test says what it saw.
            }
        }
    }

    Poco::Net::Context::Ptr context;
    std::unique_ptr<Poco::Net::SecureServerSocket> server;
    Clock::time_point deadline;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<bool> handshakes;
    std::thread thread;
};

class TlsSessions : public ClientTest {
  protected:
    // One connection: opened, greeted (reading the greeting takes in the server's tickets), closed.
    void connectOnce(Connections& connections, std::uint16_t port) {
        const ConnectionTimeouts timeouts{Poco::Timespan(3, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0)};
        TlsConnection connection = connections.open("localhost", port, timeouts, "");
        char greeting = 0;
        EXPECT_EQ(connection.secure.receiveBytes(&greeting, 1), 1);
        connection.secure.close();
    }
};

TEST_F(TlsSessions, LaterConnectionsResumeAndAnotherClientsDoNot) {
    GreetingServer service(Poco::Path(simulator.caFile()).parent().toString());
    {
        Connections connections({});
        for (int i = 0; i < 4; ++i) connectOnce(connections, service.port());
    }
    Connections another({});
    connectOnce(another, service.port());
    connectOnce(another, service.port());
    EXPECT_EQ(service.resumed(), (std::vector<bool>{false, true, true, true, false, true}));
}

}  // namespace
}  // namespace vantorel::testing
