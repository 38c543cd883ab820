#include "client/Connections.h"

#include "platform/SocketShutdown.h"

#include <iterator>

namespace vantorel {

namespace {

// Servers close a connection that has carried no request after a while (some after 20 s): one
// opened early longer ago than this is replaced when it is asked for again, as it may be closed by
// the time it is used, or soon after, without its close showing yet.
const std::chrono::seconds longestEarlyIdle(10);

// An idle connection the peer has closed cannot carry a request. (Being readable says nothing: a
// TLS 1.3 server sends its session tickets after the handshake.)
bool stillUsable(Poco::Net::SecureStreamSocket& socket) {
    return !platform::peerHasClosed(socket.impl()->sockfd());
}

}  // namespace

Connections::Connections(ProxySettings settings) : proxySettings(std::move(settings)) {}

Connections::~Connections() { closeEarlyConnections(); }

void Connections::closeEarlyConnections() {
    earlyWatch.interrupt();
    std::list<Early> unused;
    {
        std::lock_guard<std::mutex> lock(mutex);
        unused.swap(early);
    }
    for (Early& entry : unused) entry.opener.join();
}

std::optional<ProxyServer> Connections::proxyFor(const std::string& host) const {
    return proxySettings.proxyFor(host);
}

ConnectionRoute Connections::routeTo(const std::string& host, std::uint16_t port) const {
    return {host, port, proxyFor(host), hostResolver, tls.context()};
}

std::string Connections::earlyKey(const std::string& use, const std::string& host, std::uint16_t port) {
    return use + " " + peerName(host, port);
}

TlsConnection Connections::open(const std::string& host, std::uint16_t port, const ConnectionTimeouts& timeouts,
                                const std::string& use) {
    exchangeWatch.throwIfInterrupted();
    if (!use.empty()) {
        if (std::optional<TlsConnection> ready = takeEarly(earlyKey(use, host, port))) {
            applyExchangeTimeouts(*ready, timeouts);
            return *ready;
        }
    }
    return openTlsConnection(routeTo(host, port), timeouts, exchangeWatch);
}

std::optional<TlsConnection> Connections::takeEarly(const std::string& key) {
    // The oldest first: it has had the most time to open.
    std::list<Early> taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto entry = early.begin(); entry != early.end(); ++entry) {
            if (entry->key != key) continue;
            taken.splice(taken.begin(), early, entry);
            break;
        }
    }
    if (taken.empty()) return std::nullopt;
    // Still opening: it is nearer to done than a new one, and the watch bounds its waits.
    taken.front().opener.join();
    std::optional<TlsConnection>& connection = taken.front().connection;
    if (connection && stillUsable(connection->secure)) return connection;
    return std::nullopt;
}

void Connections::openEarly(const std::string& use, const std::string& host, std::uint16_t port,
                            const ConnectionTimeouts& timeouts, std::size_t most) {
    std::list<Early> closed;
    // Their openers have finished (the connection is set last); joined once the lock is released.
    struct JoinClosed {
        std::list<Early>& entries;
        ~JoinClosed() {
            for (Early& entry : entries) entry.opener.join();
        }
    } joinClosed{closed};
    std::lock_guard<std::mutex> lock(mutex);
    const std::string key = earlyKey(use, host, port);
    const auto now = std::chrono::steady_clock::now();
    std::size_t opened = 0;
    for (auto entry = early.begin(); entry != early.end();) {
        auto next = std::next(entry);
        if (entry->key == key) {
            // One the peer has closed since, or opened so long ago that it may be closed soon (an
            // idle limit), holds no place: it is dropped, and a new one opens in its stead.
            const bool stale = entry->connection && (now - entry->started > longestEarlyIdle ||
                                                     !stillUsable(entry->connection->secure));
            if (stale)
                closed.splice(closed.end(), early, entry);
            else
                ++opened;
        }
        entry = next;
    }
    if (opened >= most) return;
    Early& entry = early.emplace_back();
    entry.key = key;
    entry.started = now;
    const ConnectionRoute route = routeTo(host, port);
    Early* slot = &entry;
    entry.opener = std::thread([this, slot, route, timeouts] {
        try {
            TlsConnection connection = openTlsConnection(route, timeouts, earlyWatch);
            std::lock_guard<std::mutex> lock(mutex);
            slot->connection = connection;
        } catch (const std::exception&) {
            // The exchange that wanted it opens a connection of its own and says what fails.
        }
    });
}

void Connections::interrupt() {
    exchangeWatch.interrupt();
    earlyWatch.interrupt();
}

}  // namespace vantorel
