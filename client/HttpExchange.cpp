#include "client/HttpExchange.h"

#include "client/ExchangeError.h"
#include "client/RequestDelivery.h"
#include "client/ServiceAddress.h"
#include "client/UploadTransfer.h"

#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vantorel {

namespace {

bool isTimeout(const std::exception& error) {
    return dynamic_cast<const Poco::TimeoutException*>(&error) != nullptr;
}

std::string reasonOf(const std::exception& error) {
    const auto* pocoError = dynamic_cast<const Poco::Exception*>(&error);
    return pocoError ? pocoError->displayText() : error.what();
}

// An HTTP session over a TLS connection opened beforehand (through a proxy, or early). It knows no
// host, so it never reconnects on its own; the caller sets the "Host" header.
class ConnectedTlsSession : public Poco::Net::HTTPClientSession {
  public:
    explicit ConnectedTlsSession(const Poco::Net::SecureStreamSocket& socket) : HTTPClientSession(socket) {}

  protected:
    // As an https session reads: a peer that closes without the TLS farewell has ended its answer;
    // a body shorter than announced is caught by the length check.
    int read(char* buffer, std::streamsize length) override {
        try {
            return HTTPClientSession::read(buffer, length);
        } catch (const Poco::Net::SSLConnectionUnexpectedlyClosedException&) {
            return 0;
        }
    }
};

// Why the answer's framing can't be trusted, or empty: the body's length must be one number of bytes.
// A negative length would read as a huge one, and two lengths leave open where the answer ends.
std::string framingProblem(const Poco::Net::HTTPResponse& response) {
    std::vector<std::string> lengths;
    for (auto it = response.find(Poco::Net::HTTPMessage::CONTENT_LENGTH);
         it != response.end() && Poco::icompare(it->first, Poco::Net::HTTPMessage::CONTENT_LENGTH) == 0; ++it)
        lengths.push_back(it->second);
    if (lengths.size() > 1) return "it has " + std::to_string(lengths.size()) + " Content-Length headers";
    if (lengths.empty()) return {};
    const std::string& length = lengths.front();
    const bool digits =
        !length.empty() && length.size() <= 19 &&
        std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) return "its Content-Length (" + length.substr(0, 40) + ") is not a number of bytes";
    return {};
}

}  // namespace

std::string HttpExchange::requestTarget(const std::string& url) {
    // Taken from the text, not from Poco::URI, which decodes the path and would turn an encoded
    // "%2F" of an id back into a separator.
    std::string::size_type start = 0;
    std::string::size_type schemeEnd = url.find("://");
    if (schemeEnd != std::string::npos)
        start = url.find_first_of("/?#", schemeEnd + 3);
    else if (!url.empty() && url[0] != '/')
        start = url.find_first_of("/?#");
    if (start == std::string::npos) return "/";
    std::string target = url.substr(start, url.find('#', start) - start);
    if (target.empty() || target[0] != '/') target.insert(0, "/");
    return target;
}

HttpExchange::HttpExchange(const std::string& url, const std::string& method, const std::string& version,
                           const ConnectionTimeouts& timeouts, Connections& connections, std::string use)
    : timeouts(timeouts),
      connections(connections),
      use(std::move(use)),
      httpRequest(method, requestTarget(url), version) {
    // Checked here too, so no code path can send a credential over plain HTTP.
    if (!isHttpsAddress(url)) throw ExchangeError("refused: " + url + " is not an https:// address");
    try {
        const Poco::URI uri(url);
        host = uri.getHost();
        port = uri.getPort();
    } catch (const Poco::Exception& error) {
        throw ExchangeError("refused: " + url + " is not a usable address (" + error.message() + ")");
    }
    peerText = peerName(host, port);
    connections.watch().throwIfInterrupted();
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::sendRequest(const std::string& body) {
    if (!session) {
        Poco::Net::SecureStreamSocket socket = connections.open(host, port, timeouts, use);
        registration =
            std::make_unique<ConnectionWatch::Registration>(connections.watch(), socket.impl()->sockfd());
        session = std::make_unique<ConnectedTlsSession>(socket);
        // The session was handed a connected socket, so it knows no host to name.
        httpRequest.setHost(host, port);
    }
    try {
        std::ostream& stream = session->sendRequest(httpRequest);
        // The stream keeps what went wrong from the connection to itself unless asked to throw it.
        stream.exceptions(std::ios::badbit);
        stream.write(body.data(), static_cast<std::streamsize>(body.size()));
        stream.flush();
    } catch (const std::exception& error) {
        failSending(error);
    }
}

void HttpExchange::sendWithBody(const std::string& body) {
    httpRequest.setContentLength64(static_cast<Poco::Int64>(body.size()));
    sendRequest(body);
}

void HttpExchange::sendHeaderOnly() { sendRequest({}); }

void HttpExchange::sendBody(UploadBody& body, const std::function<void()>& headerSent,
                            const std::function<void(std::uint64_t sent)>& afterChunk) {
    httpRequest.setContentLength64(static_cast<Poco::Int64>(body.size()));
    sendRequest({});
    headerSent();
    // The body goes straight to the socket for speed; its file's errors and the callable's pass through.
    try {
        const auto started = std::chrono::steady_clock::now();
        transferBody(session->socket(), body, afterChunk);
        // The answer's time-out starts once the body has left, not when its last byte was buffered.
        const TransferPace pace{body.size(), std::chrono::steady_clock::now() - started};
        awaitRequestDelivered(session->socket().impl()->sockfd(), connections.watch(),
                              std::chrono::microseconds(timeouts.send.totalMicroseconds()), pace,
                              std::chrono::microseconds(timeouts.whole.totalMicroseconds()));
    } catch (const Poco::FileException&) {
        throw;
    } catch (const Poco::IOException& error) {
        // The connection's errors (reset, broken pipe, time-out); those of the file pass through.
        failSending(error);
    } catch (const Poco::TimeoutException& error) {
        failSending(error);
    }
}

const Poco::Net::HTTPResponse& HttpExchange::receive() {
    registration->setDeadline(ConnectionWatch::Clock::now() +
                              std::chrono::microseconds(timeouts.whole.totalMicroseconds()));
    try {
        responseBody = &session->receiveResponse(httpResponse);
    } catch (const std::exception& error) {
        failReceiving(error, false);
    }
    if (const std::string problem = framingProblem(httpResponse); !problem.empty())
        throw ExchangeError("the answer from " + peerText + " is malformed: " + problem);
    return httpResponse;
}

std::string HttpExchange::readBody() {
    const bool lengthKnown = httpResponse.hasContentLength();
    const std::uint64_t announced =
        lengthKnown ? static_cast<std::uint64_t>(httpResponse.getContentLength64()) : 0;
    if (lengthKnown && announced > maximumAnswerBody)
        throw ExchangeError("the answer from " + peerText + " is larger than 1 MiB (" +
                            std::to_string(announced) + " bytes)");
    std::string body;
    char piece[8192];
    try {
        responseBody->exceptions(std::ios::badbit);
        while (body.size() <= maximumAnswerBody &&
               (responseBody->read(piece, sizeof piece) || responseBody->gcount() > 0))
            body.append(piece, static_cast<std::size_t>(responseBody->gcount()));
    } catch (const std::exception& error) {
        failReceiving(error, true);
    }
    if (body.size() > maximumAnswerBody)
        throw ExchangeError("the answer from " + peerText + " is larger than 1 MiB");
    // A connection that ends early reads as the end of the body: only the length tells.
    if (connections.watch().interrupted()) throw ExchangeError("interrupted");
    if (registration->expired())
        throw ExchangeError(peerText + " did not send its whole answer within " +
                            durationText(timeouts.whole));
    if (lengthKnown && body.size() < announced)
        throw ExchangeError("the answer from " + peerText + " was cut off (" + std::to_string(body.size()) +
                            " of " + std::to_string(announced) + " bytes)");
    return body;
}

std::string HttpExchange::readBodyStart(std::size_t limit) {
    std::string start(limit, '\0');
    try {
        responseBody->read(&start[0], static_cast<std::streamsize>(limit));
        start.resize(static_cast<std::size_t>(responseBody->gcount()));
    } catch (const std::exception&) {
        start.clear();
    }
    return start;
}

void HttpExchange::failSending(const std::exception& error) {
    if (connections.watch().interrupted()) throw ExchangeError("interrupted");
    if (isTimeout(error))
        throw ExchangeError(peerText + " did not take the request in time (" + durationText(timeouts.send) +
                            ")");
    throw ExchangeError("the connection to " + peerText + " broke while sending the request (" +
                        reasonOf(error) + ")");
}

void HttpExchange::failReceiving(const std::exception& error, bool body) {
    if (connections.watch().interrupted()) throw ExchangeError("interrupted");
    if (registration && registration->expired())
        throw ExchangeError(peerText + " did not send its whole answer within " +
                            durationText(timeouts.whole));
    if (isTimeout(error))
        throw ExchangeError(peerText + (body ? " stopped sending its answer" : " did not answer in time") +
                            " (no data for " + durationText(timeouts.receive) + ")");
    if (dynamic_cast<const Poco::Net::NoMessageException*>(&error))
        throw ExchangeError(peerText + " closed the connection without answering");
    if (dynamic_cast<const Poco::Net::MessageException*>(&error))
        throw ExchangeError("the answer from " + peerText + " is not a valid HTTP answer (" +
                            reasonOf(error) + ")");
    throw ExchangeError("the connection to " + peerText + " broke while " +
                        (body ? "reading the answer" : "waiting for the answer") + " (" + reasonOf(error) +
                        ")");
}

}  // namespace vantorel
