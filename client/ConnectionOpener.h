#ifndef VANTOREL_CLIENT_CONNECTIONOPENER_H
#define VANTOREL_CLIENT_CONNECTIONOPENER_H

// Opens the client's TLS connections: resolves the host, connects (directly, or to the proxy and
// through a CONNECT tunnel), and makes the TLS handshake with the service itself, its certificate
// and host name checked against the process's client TLS set-up. Every wait is bounded and stops
// within a fraction of a second when the watch is interrupted.

#include "client/ConnectionWatch.h"
#include "client/ProxySettings.h"
#include "client/ServiceAddress.h"
#include "platform/HostAddresses.h"

#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantorel {

// How long each wait of a connection may last.
struct ConnectionTimeouts {
    Poco::Timespan connect;  // the TCP connection, to the service or the proxy
    Poco::Timespan send;     // each send
    Poco::Timespan receive;  // each receive (the handshake's and the proxy's answers included)
    // The longest a TLS handshake, a proxy's answer or the whole answer to a request may take,
    // however the peer drips it.
    Poco::Timespan whole{120, 0};
    // Each receive once a streamed body has wholly left (a service may take long to check what it
    // received); none: `receive`.
    std::optional<Poco::Timespan> answerAfterBody{};
    // Each send and receive while the connection is set up (the proxy's answer, the TLS handshake),
    // when the service's own time-outs are too short for a long link; none: `send` and `receive`.
    std::optional<Poco::Timespan> setUp{};

    // The time-outs of the set-up's waits.
    ConnectionTimeouts forSetUp() const;
    // The time-outs of an exchange on a connection whose round trip took `roundTrip`: every receive
    // waits that much longer, so the service's time-out counts the service's time, not the link's.
    ConnectionTimeouts withRoundTrip(std::chrono::microseconds roundTrip) const;
};

// Gives the addresses of a host name (see platform/HostAddresses.h); tests put their own in.
using HostResolver = std::function<platform::HostAddresses(const std::string& host, std::uint16_t port)>;

// Where a connection goes: the service's host and port, and the proxy to tunnel through (none:
// a direct connection).
struct ConnectionRoute {
    std::string host;
    std::uint16_t port = 443;
    std::optional<ProxyServer> proxy;
    HostResolver resolver;  // empty: the system's resolver
    Poco::Net::Context::Ptr tls;  // the client TLS context the handshake runs under
};

// An open TLS connection: the TLS socket, the TCP socket it runs over (the same connection; the
// TCP socket is where its blocking mode is set) and its OpenSSL object (owned by `secure`; nullptr
// when it could not be known).
struct TlsConnection {
    Poco::Net::SecureStreamSocket secure;
    Poco::Net::StreamSocket transport;
    SSL* tls = nullptr;
    // How long the TLS handshake took: one round trip to the service (two before TLS 1.3), through
    // the proxy when there is one, with the service's share of the work.
    std::chrono::microseconds roundTrip{0};
};

// Opens a TLS connection for `route` and gives it the send and receive time-outs (with its round
// trip). The TCP
// connection tries every address the host (or the proxy) resolves to, in the system's order, until
// one connects; they share the connect time-out, each taking at most an equal part of what is left,
// so a silent address leaves time for the next. Throws ExchangeError saying in the user's terms what
// failed and with whom (the host name not found; each address tried and why it failed: refused, not
// made in time; the proxy refusing the tunnel with its status; the handshake failing or not
// finishing in time), or "interrupted".
TlsConnection openTlsConnection(const ConnectionRoute& route, const ConnectionTimeouts& timeouts,
                                ConnectionWatch& watch);

// Gives a connected TLS connection the send and receive time-outs of an exchange, with its round
// trip added to the receive time-out (see ConnectionTimeouts::withRoundTrip).
void applyExchangeTimeouts(TlsConnection& connection, const ConnectionTimeouts& timeouts);

// Gives a connected TLS socket the send and receive time-outs. Where POCO's TLS socket waits once
// in the blocking call and once more in its retry poll (see platform/SocketTimeouts.h), each wait
// is given half the time-out.
void applyTimeouts(Poco::Net::StreamSocket& socket, const ConnectionTimeouts& timeouts);

// Text for a time-out in failure lines: "300 ms", "3 s".
std::string durationText(const Poco::Timespan& span);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTIONOPENER_H
