#ifndef VANTOREL_TESTS_SUPPORT_FAKEPROXY_H
#define VANTOREL_TESTS_SUPPORT_FAKEPROXY_H

// A loopback HTTP proxy inside the test process for the answers a real proxy does not give on
// demand. It reads each connection's request head (the CONNECT request), answers the chosen status
// line and closes the connection; no tunnel is ever made:
//
//   FakeProxy refusing("HTTP/1.1 502 Bad Gateway");
//   FakeProxy dropping("HTTP/1.1 200 Connection established");  // the tunnel closes at once
//   FakeProxy silent(FakeProxy::Options{""});                   // never answers, holds the connection
//   ... connect through 127.0.0.1:proxy.port() ...
//   proxy.requests()   // each request head received, up to and without the blank line
//
// One thread serves the connections one after another; every wait is bounded (5 s to read a head,
// Options::lifetime in all). The destructor stops the thread and joins it.

#include <Poco/Exception.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeProxy {
  public:
    struct Options {
        std::string statusLine;   ///< e.g. "HTTP/1.1 407 Proxy Authentication Required"; empty: no answer
        std::string headerLines;  ///< sent after the status line, each ending in "\r\n"
        std::chrono::seconds lifetime{120};  ///< the proxy stops serving after this time
    };

    explicit FakeProxy(const std::string& statusLine)
        : FakeProxy(Options{statusLine, "", std::chrono::seconds(120)}) {}

    explicit FakeProxy(Options options)
        : options_(std::move(options)), server_(Poco::Net::SocketAddress("127.0.0.1", 0)) {
        thread_ = std::thread([this] { serve(); });
    }

    ~FakeProxy() {
        stopping_ = true;
        thread_.join();
    }

    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    int port() const { return server_.address().port(); }

    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        const auto deadline = std::chrono::steady_clock::now() + options_.lifetime;
        std::vector<Poco::Net::StreamSocket> held;  // connections left unanswered, closed at the end
        while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
            try {
                if (!server_.poll(Poco::Timespan(0, 50000), Poco::Net::Socket::SELECT_READ)) continue;
                Poco::Net::StreamSocket connection = server_.acceptConnection();
                const std::string head = readHead(connection);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(head);
                }
                if (options_.statusLine.empty()) {
                    held.push_back(connection);
                    continue;
                }
                const std::string answer = options_.statusLine + "\r\n" + options_.headerLines + "\r\n";
                connection.sendBytes(answer.data(), static_cast<int>(answer.size()));
                connection.shutdown();
                connection.close();
            } catch (const Poco::Exception&) {
                // A client that went away: serve the next one.
            }
        }
    }

    // The request head up to the blank line (without it); what arrived when the client stops early.
    static std::string readHead(Poco::Net::StreamSocket& connection) {
        connection.setReceiveTimeout(Poco::Timespan(5, 0));
        std::string received;
        char buffer[4096];
        try {
            while (received.find("\r\n\r\n") == std::string::npos && received.size() < 65536) {
                const int count = connection.receiveBytes(buffer, sizeof buffer);
                if (count <= 0) break;
                received.append(buffer, static_cast<std::size_t>(count));
            }
        } catch (const Poco::TimeoutException&) {
        }
        return received.substr(0, received.find("\r\n\r\n"));
    }

    Options options_;
    Poco::Net::ServerSocket server_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

#endif  // VANTOREL_TESTS_SUPPORT_FAKEPROXY_H
