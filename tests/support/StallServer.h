#ifndef VANTOREL_TESTS_SUPPORT_STALLSERVER_H
#define VANTOREL_TESTS_SUPPORT_STALLSERVER_H

// Loopback servers that make a client wait, for the tests of every wait's bound and interruption
// (and a port where nothing listens):
//
//   StallServer silent(StallServer::Mode::Silent);     // accepts, reads, never writes: a TLS
//                                                      // handshake (or a proxy's answer) never comes
//   StallServer full(StallServer::Mode::FullBacklog);  // never accepts, its queue full: a TCP
//                                                      // connect never completes
//   ... connect to 127.0.0.1:server.port() ...
//
// Silent serves from a thread of its own and holds every connection until the end; FullBacklog needs
// no thread. Every wait is bounded (`lifetime` in all); the destructor stops the thread and closes
// every socket.

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class StallServer {
  public:
    enum class Mode { Silent, FullBacklog };

    explicit StallServer(Mode mode, std::chrono::seconds lifetime = std::chrono::seconds(300))
        : mode_(mode), lifetime_(lifetime) {
        if (mode == Mode::Silent) {
            server_.bind(Poco::Net::SocketAddress("127.0.0.1", 0));
            server_.listen();
            thread_ = std::thread([this] { serve(); });
            return;
        }
        // A queue of one, filled by a connection of our own that is never accepted: the system drops
        // every later connection request, so those connects wait.
        server_.bind(Poco::Net::SocketAddress("127.0.0.1", 0));
        server_.listen(0);
        for (int filler = 0; filler < 2; ++filler) {
            fillers_.emplace_back();
            fillers_.back().connectNB(server_.address());
        }
    }

    ~StallServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }

    StallServer(const StallServer&) = delete;
    StallServer& operator=(const StallServer&) = delete;

    int port() const { return server_.address().port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }

  private:
    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + lifetime_;
        std::vector<Poco::Net::StreamSocket> held;
        char discard[4096];
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
            try {
                if (server_.poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ))
                    held.push_back(server_.acceptConnection());
                for (Poco::Net::StreamSocket& connection : held)
                    if (connection.poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ))
                        connection.receiveBytes(discard, sizeof discard);
            } catch (const Poco::Exception&) {
                // A client that went away; the others are still held.
            }
        }
    }

    Mode mode_;
    std::chrono::seconds lifetime_;
    Poco::Net::ServerSocket server_;
    std::vector<Poco::Net::StreamSocket> fillers_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A loopback port that nothing listens on: one the system just handed out and took back.
inline int closedLoopbackPort() {
    Poco::Net::ServerSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0));
    const int port = socket.address().port();
    socket.close();
    return port;
}

#endif  // VANTOREL_TESTS_SUPPORT_STALLSERVER_H
