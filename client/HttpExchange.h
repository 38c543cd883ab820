#ifndef VANTOREL_CLIENT_HTTPEXCHANGE_H
#define VANTOREL_CLIENT_HTTPEXCHANGE_H

// One HTTPS request and its answer, on a connection of its own: the transport every client
// operation shares.
//
// Usage: construct, set headers on request(), send (with a body, without one, or with a body the
// caller streams through sendBody), then receive() and, when wanted, readBody(). The connection is
// opened at the first send. Every wait is bounded: the time-outs given for connect, each send and
// each receive, and, once the request is sent, at most the `whole` time-out for the whole answer;
// an answer body is read up to maximumAnswerBody bytes. Everything throws ExchangeError on failure,
// saying in the user's terms what went wrong and with whom; errors of the file behind a streamed
// body pass through as they are.

#include "client/Connections.h"
#include "client/UploadBody.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vantorel {

class ConnectedTlsSession;

// The largest answer body read.
constexpr std::size_t maximumAnswerBody = 1024 * 1024;

class HttpExchange {
  public:
    // A request of the given method and version for the path and query of `url` exactly as written
    // ("/" when there is no path), to the URL's host and port (443 when none is written), on a
    // connection opened early for `use` when there is one (see Connections). Throws ExchangeError
    // when `url` is not an https:// address or the connections were interrupted.
    HttpExchange(const std::string& url, const std::string& method, const std::string& version,
                 const ConnectionTimeouts& timeouts, Connections& connections, std::string use = {});
    ~HttpExchange();

    Poco::Net::HTTPRequest& request() { return httpRequest; }
    // "host:port" of the service, for lines about it.
    const std::string& peer() const { return peerText; }

    // Sets "Content-Length" to the body's length and sends the header and the body.
    void sendWithBody(const std::string& body);
    // Sends the header alone (the request has no body).
    void sendHeaderOnly();
    // Sets "Content-Length" to the body's size, sends the header, calls headerSent, then sends the
    // body in pieces straight to the connection; afterChunk(bytes sent so far) follows every
    // 4096-byte chunk (see UploadTransfer.h). Returns once the body has left the machine (see
    // RequestDelivery.h), so the receive time-out that follows (`answerAfterBody` when the time-outs
    // give one, for every later receive) is the service's own time; a peer
    // that stops taking the body for the send time-out fails like a send. Errors of the body's file
    // and of the callables pass through unchanged.
    void sendBody(UploadBody& body, const std::function<void()>& headerSent,
                  const std::function<void(std::uint64_t sent)>& afterChunk);

    // Receives the status line and headers.
    const Poco::Net::HTTPResponse& receive();
    // The whole answer body. An answer larger than maximumAnswerBody, or shorter than its
    // "Content-Length", is an ExchangeError.
    std::string readBody();
    // At most `limit` bytes of the answer body, without failing: for saying why an answer refused.
    std::string readBodyStart(std::size_t limit);

    // The request target of a URL: its path and query as written, "/" for an empty path.
    static std::string requestTarget(const std::string& url);

  private:
    // Connects on the first call, then sends the header and `body` (all of it or, for a body streamed
    // afterwards, none).
    void sendRequest(const std::string& body);
    [[noreturn]] void failSending(const std::exception& error);
    [[noreturn]] void failReceiving(const std::exception& error, bool body);

    std::string host;
    std::uint16_t port;
    std::string peerText;
    ConnectionTimeouts timeouts;  // as given; every receive also waits for the connection's round trip
    std::chrono::microseconds roundTrip{0};
    Connections& connections;
    std::string use;
    Poco::Net::HTTPRequest httpRequest;
    Poco::Net::HTTPResponse httpResponse;
    std::unique_ptr<ConnectedTlsSession> session;
    std::unique_ptr<ConnectionWatch::Registration> registration;
    std::istream* responseBody = nullptr;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_HTTPEXCHANGE_H
