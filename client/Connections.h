#ifndef VANTOREL_CLIENT_CONNECTIONS_H
#define VANTOREL_CLIENT_CONNECTIONS_H

// The client's connections: each exchange gets a TLS connection of its own (through the proxy when
// the proxy settings say so), possibly one that was opened early in the background while the
// client was busy with the call before; all of them are stopped by interrupt(). The connections are
// made under a client TLS context of their own (see ClientTlsContext), so any number of clients may
// exist in one process.

#include "client/ConnectionOpener.h"
#include "client/ConnectionWatch.h"
#include "client/ProxySettings.h"
#include "client/TlsClientSetup.h"

#include <Poco/Net/SecureStreamSocket.h>

#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantorel {

class Connections {
  public:
    // Throws Poco::Exception when the TLS context cannot be set up.
    explicit Connections(ProxySettings proxySettings);
    // Closes the connections opened early and not used (see closeEarlyConnections).
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // A TLS connection to host:port with the given time-outs: one opened early for `use` (the call
    // that asks; empty: none) to that peer when one opened and is still open, else a new one.
    // Throws ExchangeError (see openTlsConnection).
    TlsConnection open(const std::string& host, std::uint16_t port, const ConnectionTimeouts& timeouts,
                       const std::string& use = {});

    // Starts opening a connection to host:port in the background for a later open() by `use`;
    // nothing is sent on it. Does nothing when `most` are open or being opened for that use and
    // peer already (one the peer has closed since, or opened more than 10 s ago, is dropped and
    // counts no more). A failure here is forgotten: the open() that would have taken it tries again
    // and says what fails.
    void openEarly(const std::string& use, const std::string& host, std::uint16_t port,
                   const ConnectionTimeouts& timeouts, std::size_t most = 1);

    // Stops the connections still being opened early, waits for them, and closes those not used.
    void closeEarlyConnections();

    // Any thread: stops every connection in use or being opened and fails every later open().
    void interrupt();
    ConnectionWatch& watch() { return exchangeWatch; }

    // The proxy that connections to `host` go through, if any.
    std::optional<ProxyServer> proxyFor(const std::string& host) const;

    // Host names are resolved by `resolver` from now on instead of the system (for tests).
    void setResolver(HostResolver resolver) { hostResolver = std::move(resolver); }

  private:
    struct Early {
        std::string key;  // use and peer
        std::chrono::steady_clock::time_point started;
        std::thread opener;
        std::optional<TlsConnection> connection;  // set by the opener when it succeeded
    };

    std::optional<TlsConnection> takeEarly(const std::string& key);
    static std::string earlyKey(const std::string& use, const std::string& host, std::uint16_t port);
    ConnectionRoute routeTo(const std::string& host, std::uint16_t port) const;

    ClientTlsContext tls;  // first: it outlives every connection opened with it
    ProxySettings proxySettings;
    HostResolver hostResolver;
    ConnectionWatch exchangeWatch;  // connections the client's exchanges use
    ConnectionWatch earlyWatch;     // connections being opened early
    std::mutex mutex;
    std::list<Early> early;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTIONS_H
