#include "client/Connections.h"

#include <Poco/Exception.h>

namespace vantorel {

namespace {

// An idle connection that is readable was closed (or spoken on) by the peer: not usable for a request.
bool stillUsable(Poco::Net::SecureStreamSocket& socket) {
    try {
        return !socket.poll(Poco::Timespan(0),
                            Poco::Net::Socket::SELECT_READ | Poco::Net::Socket::SELECT_ERROR);
    } catch (const Poco::Exception&) {
        return false;
    }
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

Poco::Net::SecureStreamSocket Connections::open(const std::string& host, std::uint16_t port,
                                                const ConnectionTimeouts& timeouts) {
    exchangeWatch.throwIfInterrupted();
    if (std::optional<Poco::Net::SecureStreamSocket> ready = takeEarly(peerName(host, port))) {
        applyTimeouts(*ready, timeouts);
        return *ready;
    }
    return openTlsConnection({host, port, proxyFor(host)}, timeouts, exchangeWatch);
}

std::optional<Poco::Net::SecureStreamSocket> Connections::takeEarly(const std::string& peer) {
    std::list<Early> taken;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto entry = early.begin(); entry != early.end(); ++entry) {
            if (entry->peer != peer) continue;
            taken.splice(taken.begin(), early, entry);
            break;
        }
    }
    if (taken.empty()) return std::nullopt;
    // Still opening: it is nearer to done than a new one, and the watch bounds its waits.
    taken.front().opener.join();
    std::optional<Poco::Net::SecureStreamSocket>& socket = taken.front().socket;
    if (socket && stillUsable(*socket)) return socket;
    return std::nullopt;
}

void Connections::openEarly(const std::string& host, std::uint16_t port, const ConnectionTimeouts& timeouts) {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string peer = peerName(host, port);
    for (const Early& entry : early)
        if (entry.peer == peer) return;
    Early& entry = early.emplace_back();
    entry.peer = peer;
    const ConnectionRoute route{host, port, proxyFor(host)};
    Early* slot = &entry;
    entry.opener = std::thread([this, slot, route, timeouts] {
        try {
            Poco::Net::SecureStreamSocket socket = openTlsConnection(route, timeouts, earlyWatch);
            std::lock_guard<std::mutex> lock(mutex);
            slot->socket = socket;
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
