#ifndef VANTOREL_CLIENT_HTTPEXCHANGE_H
#define VANTOREL_CLIENT_HTTPEXCHANGE_H

// One HTTPS request and its answer, on a connection of its own: the transport every client
// operation shares. Everything throws on failure (Poco exceptions of the HTTP, TLS and network
// layers); the operations catch and log.

#include "client/ConnectionInterrupt.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Timespan.h>

#include <memory>
#include <optional>
#include <string>

namespace vantorel {

class HttpExchange {
  public:
    // Prepares an HTTPS connection to the host and port of `url` (443 when none is written) and a
    // request of the given method and version for the URL's path and query exactly as written ("/"
    // when there is no path). `timeout`, when given, bounds connect, each send and each receive;
    // otherwise the HTTP layer's defaults stay. While connected, the connection can be stopped
    // through `interrupt` (may be null). Throws Poco::Net::NetException when `url` is not an
    // https:// address or the interrupt was triggered already.
    HttpExchange(const std::string& url, const std::string& method, const std::string& version,
                 std::optional<Poco::Timespan> timeout, ConnectionInterrupt* interrupt);
    ~HttpExchange();

    Poco::Net::HTTPRequest& request() { return httpRequest; }

    // Sets "Content-Length" to the body's length and sends the header and the body.
    void sendWithBody(const std::string& body);
    // Sends the header alone (the request has no body).
    void sendHeaderOnly();
    // Sends the header; the body is then written by the caller, through socket() for speed. The
    // caller must have set "Content-Length".
    void sendHeaderForStreamedBody();
    Poco::Net::StreamSocket& socket() { return session->socket(); }

    // Receives the status line and headers.
    const Poco::Net::HTTPResponse& receive();
    // Reads the whole answer body (any length, in pieces of 8192 bytes). Call after receive().
    std::string readBody();

    // The request target of a URL: its path and query as written, "/" for an empty path.
    static std::string requestTarget(const std::string& url);

  private:
    std::ostream& sendHeader();

    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    Poco::Net::HTTPRequest httpRequest;
    Poco::Net::HTTPResponse httpResponse;
    std::istream* responseBody = nullptr;
    ConnectionInterrupt* interrupt;
    std::unique_ptr<AttachedConnection> attached;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_HTTPEXCHANGE_H
