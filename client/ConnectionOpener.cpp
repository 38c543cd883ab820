#include "client/ConnectionOpener.h"

#include "client/TlsClientSetup.h"

#include "client/ExchangeError.h"
#include "platform/SocketTimeouts.h"

#include <Poco/Error.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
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
Poco::Net::SocketAddress resolve(const std::string& host, std::uint16_t port, ConnectionWatch& watch,
                                 const std::string& who) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<Poco::Net::SocketAddress> address;
        std::string failure;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port] {
        std::optional<Poco::Net::SocketAddress> address;
        std::string failure;
        try {
            address.emplace(host, port);
        } catch (const Poco::Net::HostNotFoundException&) {
            failure = "the host name was not found";
        } catch (const Poco::Net::NoAddressFoundException&) {
            failure = "the host name has no address";
        } catch (const Poco::Exception& error) {
            failure = "the host name could not be resolved (" + error.displayText() + ")";
        } catch (const std::exception& error) {
            failure = std::string("the host name could not be resolved (") + error.what() + ")";
        }
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->address = address;
        lookup->failure = failure;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done.wait_for(lock, waitSlice, [&] { return lookup->finished; }))
        watch.throwIfInterrupted();
    if (!lookup->address) throw ExchangeError("could not reach " + who + ": " + lookup->failure);
    return *lookup->address;
}

std::string connectFailureText(int error) {
    if (error == POCO_ECONNREFUSED) return "the connection was refused";
    return "the connection failed (" + Poco::Error::getMessage(error) + ")";
}

// A TCP connection to `address`, made without blocking so that an interruption ends the wait.
Poco::Net::StreamSocket connectTcp(const Poco::Net::SocketAddress& address, const Poco::Timespan& timeout,
                                   ConnectionWatch& watch, const std::string& who) {
    watch.throwIfInterrupted();
    Poco::Net::StreamSocket socket(address.family());
    try {
        socket.connectNB(address);
    } catch (const Poco::Net::ConnectionRefusedException&) {
        throw ExchangeError("could not reach " + who + ": " + connectFailureText(POCO_ECONNREFUSED));
    } catch (const Poco::Exception& error) {
        throw ExchangeError("could not reach " + who + ": the connection failed (" + error.message() + ")");
    }
    const Clock::time_point deadline = Clock::now() + asDuration(timeout);
    while (true) {
        watch.throwIfInterrupted();
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            throw ExchangeError("could not reach " + who + ": no connection within " + durationText(timeout));
        const auto slice = std::min<std::chrono::microseconds>(remaining, waitSlice);
        if (socket.poll(Poco::Timespan(slice.count()),
                        Poco::Net::Socket::SELECT_WRITE | Poco::Net::Socket::SELECT_ERROR))
            break;
    }
    const int error = socket.impl()->socketError();
    if (error != 0) throw ExchangeError("could not reach " + who + ": " + connectFailureText(error));
    socket.setBlocking(true);
    // Requests are small writes answered at once: they must not wait for acknowledgements first.
    socket.setNoDelay(true);
    return socket;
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
Poco::Net::SecureStreamSocket handshake(Poco::Net::StreamSocket socket, const ConnectionRoute& route,
                                        const ConnectionTimeouts& timeouts, ConnectionWatch& watch) {
    const std::string peer = peerName(route.host, route.port);
    applyTimeouts(socket, timeouts);
    ConnectionWatch::Registration registration(watch, socket.impl()->sockfd());
    registration.setDeadline(Clock::now() + asDuration(timeouts.whole));
    takeCertificateProblem();
    try {
        Poco::Net::SecureStreamSocket secure = Poco::Net::SecureStreamSocket::attach(socket, route.host);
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
        return secure;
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

void applyTimeouts(Poco::Net::StreamSocket& socket, const ConnectionTimeouts& timeouts) {
    const int waits = platform::tlsWaitsPerSocketTimeout();
    socket.setSendTimeout(Poco::Timespan(timeouts.send.totalMicroseconds() / waits));
    socket.setReceiveTimeout(Poco::Timespan(timeouts.receive.totalMicroseconds() / waits));
}

Poco::Net::SecureStreamSocket openTlsConnection(const ConnectionRoute& route,
                                                const ConnectionTimeouts& timeouts, ConnectionWatch& watch) {
    // The TCP connection goes to the proxy when there is one, else to the service.
    const std::string& host = route.proxy ? route.proxy->host : route.host;
    const std::uint16_t port = route.proxy ? route.proxy->port : route.port;
    const std::string who = route.proxy ? "the proxy " + peerName(host, port) : peerName(host, port);
    Poco::Net::StreamSocket socket =
        connectTcp(resolve(host, port, watch, who), timeouts.connect, watch, who);
    if (route.proxy) socket = openTunnel(socket, route, timeouts, watch);
    return handshake(socket, route, timeouts, watch);
}

}  // namespace vantorel
