#include "client/ConnectionOpener.h"

#include "client/ExchangeError.h"
#include "client/TlsClientSetup.h"
#include "client/TlsSessions.h"
#include "platform/SocketTimeouts.h"

#include <Poco/Error.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/IPAddress.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/SSLException.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;

// Waits that the system cannot cut short are taken in slices this long, so an interruption is
// noticed within one.
const std::chrono::milliseconds waitSlice(100);

std::chrono::microseconds asDuration(const Poco::Timespan& span) {
    return std::chrono::microseconds(span.totalMicroseconds());
}

// Resolves `host` on a thread of its own, so an interruption need not wait for a slow name server;
// the abandoned lookup ends by itself.
std::vector<Poco::Net::SocketAddress> resolve(const ConnectionRoute& route, const std::string& host,
                                              std::uint16_t port, ConnectionWatch& watch,
                                              const std::string& who) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        platform::HostAddresses result;
    };
    auto lookup = std::make_shared<Lookup>();
    const HostResolver resolver = route.resolver ? route.resolver : HostResolver(platform::lookUpHost);
    std::thread([lookup, resolver, host, port] {
        platform::HostAddresses result;
        try {
            result = resolver(host, port);
        } catch (const std::exception& error) {
            result.failure = std::string("the host name could not be resolved (") + error.what() + ")";
        }
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->result = std::move(result);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done.wait_for(lock, waitSlice, [&] { return lookup->finished; }))
        watch.throwIfInterrupted();
    if (lookup->result.addresses.empty())
        throw ExchangeError("could not reach " + who + ": " +
                            (lookup->result.failure.empty() ? "the host name has no address"
                                                            : lookup->result.failure));
    std::vector<Poco::Net::SocketAddress> addresses;
    for (const platform::HostAddress& found : lookup->result.addresses) {
        Poco::Net::IPAddress address;
        if (Poco::Net::IPAddress::tryParse(found.numeric, address))
            addresses.emplace_back(address, found.port);
    }
    if (addresses.empty()) throw ExchangeError("could not reach " + who + ": the host name has no address");
    return addresses;
}

std::string connectFailureText(int error) {
    if (error == POCO_ECONNREFUSED) return "the connection was refused";
    return "the connection failed (" + Poco::Error::getMessage(error) + ")";
}

// Why one address could not be connected to.
struct AddressFailed {
    std::string reason;
};

// A TCP connection to `address`, made without blocking so that an interruption ends the wait.
// Throws AddressFailed, or ExchangeError("interrupted").
Poco::Net::StreamSocket connectToAddress(const Poco::Net::SocketAddress& address, const Poco::Timespan& timeout,
                                         ConnectionWatch& watch) {
    watch.throwIfInterrupted();
    Poco::Net::StreamSocket socket;
    try {
        socket = Poco::Net::StreamSocket(address.family());
        socket.connectNB(address);
    } catch (const Poco::Net::ConnectionRefusedException&) {
        throw AddressFailed{connectFailureText(POCO_ECONNREFUSED)};
    } catch (const Poco::Exception& error) {
        throw AddressFailed{"the connection failed (" + error.message() + ")"};
    }
    const Clock::time_point deadline = Clock::now() + asDuration(timeout);
    while (true) {
        watch.throwIfInterrupted();
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (remaining.count() <= 0) throw AddressFailed{"no connection within " + durationText(timeout)};
        const auto slice = std::min<std::chrono::microseconds>(remaining, waitSlice);
        if (socket.poll(Poco::Timespan(slice.count()),
                        Poco::Net::Socket::SELECT_WRITE | Poco::Net::Socket::SELECT_ERROR))
            break;
    }
    const int error = socket.impl()->socketError();
    if (error != 0) throw AddressFailed{connectFailureText(error)};
    socket.setBlocking(true);
    // Requests are small writes answered at once: they must not wait for acknowledgements first.
    socket.setNoDelay(true);
    return socket;
}

// "[::1]" or "127.0.0.1": an address in a failure line that names the port already.
std::string addressText(const Poco::Net::SocketAddress& address) {
    const std::string host = address.host().toString();
    return address.family() == Poco::Net::SocketAddress::IPv6 ? "[" + host + "]" : host;
}

// A TCP connection to the first of `addresses` (those of `host`) that takes one within its share of
// `timeout`.
Poco::Net::StreamSocket connectTcp(const std::vector<Poco::Net::SocketAddress>& addresses,
                                   const std::string& host, const Poco::Timespan& timeout,
                                   ConnectionWatch& watch, const std::string& who) {
    const Clock::time_point deadline = Clock::now() + asDuration(timeout);
    std::string failures;
    for (std::size_t index = 0; index < addresses.size(); ++index) {
        // Whole milliseconds, so a line says "1500 ms" rather than the microseconds already gone.
        const auto share = std::max<std::chrono::milliseconds>(
            std::chrono::round<std::chrono::milliseconds>((deadline - Clock::now()) /
                                                          static_cast<long>(addresses.size() - index)),
            std::chrono::milliseconds(1));
        // The one address of a host written as an address needs no naming; all others do.
        const bool named = addresses.size() > 1 || addresses[index].host().toString() != host;
        try {
            return connectToAddress(addresses[index], Poco::Timespan(share.count() * 1000), watch);
        } catch (const AddressFailed& failed) {
            if (!failures.empty()) failures += "; ";
            failures += named ? addressText(addresses[index]) + ": " + failed.reason : failed.reason;
        }
    }
    throw ExchangeError("could not reach " + who + ": " + failures);
}

// A peer (or the tunnel to it) that went away in the middle of the handshake.
bool closedEarly(const Poco::Exception& error) {
    return dynamic_cast<const Poco::Net::SSLConnectionUnexpectedlyClosedException*>(&error) != nullptr ||
           dynamic_cast<const Poco::Net::ConnectionResetException*>(&error) != nullptr ||
           error.message().find("unexpected eof") != std::string::npos;
}

// Why a wait on a registered socket ended, when the watch ended it; empty otherwise.
std::string watchReason(const ConnectionWatch& watch, const ConnectionWatch::Registration& registration,
                        const std::string& tooLong) {
    if (watch.interrupted()) return "interrupted";
    if (registration.expired()) return tooLong;
    return {};
}

// Asks the proxy for a tunnel to the route's host and port over the connected `socket`.
Poco::Net::StreamSocket openTunnel(Poco::Net::StreamSocket socket, const ConnectionRoute& route,
                                   const ConnectionTimeouts& timeouts, ConnectionWatch& watch) {
    const ProxyServer& proxy = *route.proxy;
    const std::string peer = peerName(route.host, route.port);
    const std::string proxyName = "the proxy " + proxy.displayText();
    ConnectionWatch::Registration registration(watch, socket.impl()->sockfd());
    registration.setDeadline(Clock::now() + asDuration(timeouts.whole));
    // Plain sockets: one wait per time-out.
    socket.setSendTimeout(timeouts.send);
    socket.setReceiveTimeout(timeouts.receive);
    Poco::Net::HTTPClientSession session(socket);
    session.setKeepAlive(true);
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_CONNECT, peer,
                                   Poco::Net::HTTPMessage::HTTP_1_1);
    request.set("Host", peer);
    request.set("Proxy-Connection", "keep-alive");
    if (proxy.hasCredentials())
        Poco::Net::HTTPBasicCredentials(proxy.userName, proxy.password).proxyAuthenticate(request);
    Poco::Net::HTTPResponse response;
    try {
        session.sendRequest(request);
        session.receiveResponse(response);
    } catch (const Poco::Exception& error) {
        std::string reason = watchReason(
            watch, registration,
            proxyName + " did not answer the tunnel request within " + durationText(timeouts.whole));
        if (reason.empty() && dynamic_cast<const Poco::TimeoutException*>(&error))
            reason = proxyName + " did not answer the tunnel request to " + peer + " in time (" +
                     durationText(timeouts.receive) + ")";
        if (reason.empty())
            reason = proxyName + " closed the connection instead of opening a tunnel to " + peer + " (" +
                     error.displayText() + ")";
        throw ExchangeError(reason);
    }
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
        throw ExchangeError(proxyName + " refused the tunnel to " + peer + ": " +
                            std::to_string(static_cast<int>(response.getStatus())) + " " +
                            response.getReason());
    return session.detachSocket();
}

// Why the certificate does not do for `host`, with the names it holds.
std::string hostMismatch(Poco::Net::SecureStreamSocket& secure, const std::string& host) {
    std::string names;
    try {
        std::string commonName;
        std::set<std::string> domainNames;
        secure.peerCertificate().extractNames(commonName, domainNames);
        domainNames.insert(commonName);
        for (const std::string& name : domainNames)
            if (!name.empty()) names += (names.empty() ? "" : ", ") + name;
    } catch (const Poco::Exception&) {
    }
    return "host name mismatch: the certificate is for " + (names.empty() ? std::string("no name") : names) +
           ", not " + host;
}

// The TLS handshake with the service over the connected (or tunnelled) `socket`.
TlsConnection handshake(Poco::Net::StreamSocket socket, const ConnectionRoute& route,
                                        const ConnectionTimeouts& timeouts, ConnectionWatch& watch) {
    const std::string peer = peerName(route.host, route.port);
    applyTimeouts(socket, timeouts);
    ConnectionWatch::Registration registration(watch, socket.impl()->sockfd());
    registration.setDeadline(Clock::now() + asDuration(timeouts.whole));
    takeCertificateProblem();
    try {
        const Clock::time_point started = Clock::now();
        // A session this server handed out before is resumed (see TlsSessions).
        TlsSessions* sessions = TlsSessions::of(route.tls);
        const Poco::Net::Session::Ptr resumed = sessions ? sessions->take(peer) : Poco::Net::Session::Ptr();
        const TlsSessions::HandshakeScope labelled(peer);
        Poco::Net::SecureStreamSocket secure =
            resumed ? Poco::Net::SecureStreamSocket::attach(socket, route.host, route.tls, resumed)
                    : Poco::Net::SecureStreamSocket::attach(socket, route.host, route.tls);
        // The attach gives up without a word when the peer stays silent past the receive time-out,
        // leaving the handshake to the first send, where the host name would go unchecked: it is
        // finished (or found silent) here, and the certificate checked against the host name here.
        if (secure.completeHandshake() != 1) throw Poco::TimeoutException("no handshake");
        try {
            secure.verifyPeerCertificate(route.host);
        } catch (const Poco::Net::CertificateValidationException&) {
            noteCertificateProblem(hostMismatch(secure, route.host));
            throw;
        }
        SSL* tls = lastHandshakeOnThisThread();
        if (tls && SSL_get_fd(tls) != static_cast<int>(socket.impl()->sockfd())) tls = nullptr;
        const auto roundTrip = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
        return {secure, socket, tls, roundTrip};
    } catch (const Poco::Exception& error) {
        std::string reason =
            watchReason(watch, registration,
                        peer + " did not complete the TLS handshake within " + durationText(timeouts.whole));
        if (reason.empty() && dynamic_cast<const Poco::TimeoutException*>(&error))
            reason =
                peer + " did not answer the TLS handshake in time (" + durationText(timeouts.receive) + ")";
        if (reason.empty() && route.proxy && closedEarly(error))
            reason = "the tunnel through the proxy " + route.proxy->displayText() + " to " + peer +
                     " broke during the TLS handshake";
        if (reason.empty()) {
            std::string certificate = takeCertificateProblem();
            // The chain was fine; the name check, made during the handshake, found no name for the host.
            if (certificate.empty() && dynamic_cast<const Poco::Net::CertificateValidationException*>(&error))
                certificate = "host name mismatch: the certificate does not name " + route.host;
            reason = "the TLS handshake with " + peer + " failed: " +
                     (certificate.empty() ? error.message() : "the certificate was refused: " + certificate);
        }
        throw ExchangeError(reason);
    }
}

}  // namespace

std::string durationText(const Poco::Timespan& span) {
    if (span.totalMilliseconds() < 1000 || span.totalMilliseconds() % 1000 != 0)
        return std::to_string(span.totalMilliseconds()) + " ms";
    return std::to_string(span.totalSeconds()) + " s";
}

ConnectionTimeouts ConnectionTimeouts::forSetUp() const {
    ConnectionTimeouts adjusted = *this;
    if (setUp) adjusted.send = adjusted.receive = *setUp;
    return adjusted;
}

ConnectionTimeouts ConnectionTimeouts::withRoundTrip(std::chrono::microseconds roundTrip) const {
    ConnectionTimeouts adjusted = *this;
    adjusted.receive += Poco::Timespan(roundTrip.count());
    return adjusted;
}

void applyExchangeTimeouts(TlsConnection& connection, const ConnectionTimeouts& timeouts) {
    applyTimeouts(connection.secure, timeouts.withRoundTrip(connection.roundTrip));
}

void applyTimeouts(Poco::Net::StreamSocket& socket, const ConnectionTimeouts& timeouts) {
    const int waits = platform::tlsWaitsPerSocketTimeout();
    socket.setSendTimeout(Poco::Timespan(timeouts.send.totalMicroseconds() / waits));
    socket.setReceiveTimeout(Poco::Timespan(timeouts.receive.totalMicroseconds() / waits));
}

TlsConnection openTlsConnection(const ConnectionRoute& route, const ConnectionTimeouts& timeouts,
                                ConnectionWatch& watch) {
    // The TCP connection goes to the proxy when there is one, else to the service.
    const std::string& host = route.proxy ? route.proxy->host : route.host;
    const std::uint16_t port = route.proxy ? route.proxy->port : route.port;
    const std::string who = route.proxy ? "the proxy " + peerName(host, port) : peerName(host, port);
    Poco::Net::StreamSocket socket =
        connectTcp(resolve(route, host, port, watch, who), host, timeouts.connect, watch, who);
    const ConnectionTimeouts setUp = timeouts.forSetUp();
    if (route.proxy) socket = openTunnel(socket, route, setUp, watch);
    TlsConnection connection = handshake(socket, route, setUp, watch);
    applyExchangeTimeouts(connection, timeouts);
    return connection;
}

}  // namespace vantorel
