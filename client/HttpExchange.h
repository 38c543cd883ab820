#pragma once

// The request and answer steps that every client operation shares: one connection per exchange,
// opened for a URL, one request, one answer read whole. Everything throws on failure (Poco
// exceptions of the HTTP, TLS and network layers); the operations catch and log.

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Timespan.h>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace vantorel {

// How the connection is chosen for a URL.
enum class Transport {
    ByScheme,     // plain HTTP for the scheme "http" (any case), HTTPS for everything else
    AlwaysHttps,  // HTTPS whatever the scheme
};

class HttpExchange {
  public:
    // Parses url and prepares the connection to its host and port (the scheme's port when none is
    // written) and a request of the given method and version for the URL's path and query exactly
    // as written ("/" when there is no path). timeout, when given, bounds connect, each send and
    // each receive; otherwise the HTTP layer's defaults stay.
    HttpExchange(const std::string& url, Transport transport, const std::string& method,
                 const std::string& version, std::optional<Poco::Timespan> timeout = std::nullopt);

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
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    Poco::Net::HTTPRequest httpRequest;
    Poco::Net::HTTPResponse httpResponse;
    std::istream* responseBody = nullptr;
};

// An error's display text: the name of its kind, then ": " and its message when it has one.
std::string errorDisplayText(const std::exception& error);

// Writes "http status failed: status=%d reason=%s" at error level to the named logger.
void logHttpStatusFailure(const std::string& loggerName, const Poco::Net::HTTPResponse& response);

}  // namespace vantorel
