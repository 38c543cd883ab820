#include "client/HttpExchange.h"

#include "client/ServiceAddress.h"

#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/URI.h>

namespace vantorel {

namespace {

std::unique_ptr<Poco::Net::HTTPClientSession> openSession(const std::string& url) {
    // Checked here too, so no code path can send a credential over plain HTTP.
    if (!isHttpsAddress(url)) throw Poco::Net::NetException("refused: not an https:// address");
    const Poco::URI uri(url);
    return std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), uri.getPort());
}

// POCO 1.11's TLS socket waits twice on a silent peer: once inside the blocking read or write
// (the socket's time-out), then once more in its retry poll with the same time-out. Half of it on
// the socket makes the whole wait the intended time-out.
Poco::Timespan tlsSocketWait(const Poco::Timespan& timeout) {
    return Poco::Timespan(timeout.totalMicroseconds() / 2);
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
                           std::optional<Poco::Timespan> timeout, ConnectionInterrupt* interrupt)
    : session(openSession(url)), httpRequest(method, requestTarget(url), version), interrupt(interrupt) {
    if (interrupt) interrupt->throwIfInterrupted();
    // Time-outs take effect when the session connects, which is at the first request.
    if (timeout) session->setTimeout(*timeout, tlsSocketWait(*timeout), tlsSocketWait(*timeout));
}

HttpExchange::~HttpExchange() = default;

std::ostream& HttpExchange::sendHeader() {
    std::ostream& stream = session->sendRequest(httpRequest);
    // Connected now: from here on another thread can stop the exchange.
    attached = std::make_unique<AttachedConnection>(interrupt, session->socket());
    return stream;
}

void HttpExchange::sendWithBody(const std::string& body) {
    httpRequest.setContentLength64(static_cast<Poco::Int64>(body.size()));
    std::ostream& stream = sendHeader();
    stream.write(body.data(), static_cast<std::streamsize>(body.size()));
    stream.flush();
}

void HttpExchange::sendHeaderOnly() { sendHeader(); }

void HttpExchange::sendHeaderForStreamedBody() { sendHeader().flush(); }

const Poco::Net::HTTPResponse& HttpExchange::receive() {
    responseBody = &session->receiveResponse(httpResponse);
    return httpResponse;
}

std::string HttpExchange::readBody() {
    std::string body;
    char piece[8192];
    while (responseBody->read(piece, sizeof piece) || responseBody->gcount() > 0)
        body.append(piece, static_cast<size_t>(responseBody->gcount()));
    return body;
}

}  // namespace vantorel
