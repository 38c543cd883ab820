#include "client/HttpExchange.h"

#include <Poco/Exception.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/URI.h>

namespace vantorel {

namespace {

std::unique_ptr<Poco::Net::HTTPClientSession> openSession(const Poco::URI& uri, Transport transport) {
    // URI lowers the scheme, so "HTTP" is plain HTTP as well.
    if (transport == Transport::ByScheme && uri.getScheme() == "http")
        return std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
    // The written port, else the scheme's well-known one; a scheme without one is taken as HTTPS.
    Poco::UInt16 port =
        uri.getPort() != 0 ? uri.getPort() : Poco::UInt16(Poco::Net::HTTPSClientSession::HTTPS_PORT);
    return std::make_unique<Poco::Net::HTTPSClientSession>(uri.getHost(), port);
}

// POCO 1.11's TLS socket waits twice on a silent peer: once inside the blocking read or write
// (the socket's time-out), then once more in its retry poll with the same time-out. Half of it on
// the socket makes the whole wait the intended time-out.
Poco::Timespan socketWaitFor(const Poco::Timespan& timeout, const Poco::Net::HTTPClientSession& session) {
    bool secure = dynamic_cast<const Poco::Net::HTTPSClientSession*>(&session) != nullptr;
    return secure ? Poco::Timespan(timeout.totalMicroseconds() / 2) : timeout;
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

HttpExchange::HttpExchange(const std::string& url, Transport transport, const std::string& method,
                           const std::string& version, std::optional<Poco::Timespan> timeout)
    : httpRequest(method, requestTarget(url), version) {
    Poco::URI uri(url);
    session = openSession(uri, transport);
    // Time-outs take effect when the session connects, which is at the first request.
    if (timeout)
        session->setTimeout(*timeout, socketWaitFor(*timeout, *session), socketWaitFor(*timeout, *session));
}

void HttpExchange::sendWithBody(const std::string& body) {
    httpRequest.setContentLength64(static_cast<Poco::Int64>(body.size()));
    std::ostream& stream = session->sendRequest(httpRequest);
    stream.write(body.data(), static_cast<std::streamsize>(body.size()));
    stream.flush();
}

void HttpExchange::sendHeaderOnly() { session->sendRequest(httpRequest); }

void HttpExchange::sendHeaderForStreamedBody() { session->sendRequest(httpRequest).flush(); }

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

std::string errorDisplayText(const std::exception& error) {
    if (const auto* pocoError = dynamic_cast<const Poco::Exception*>(&error)) return pocoError->displayText();
    return error.what();
}

void logHttpStatusFailure(const std::string& loggerName, const Poco::Net::HTTPResponse& response) {
    Poco::Logger::get(loggerName)
        .error("http status failed: status=%d reason=%s", static_cast<int>(response.getStatus()),
               response.getReason());
}

}  // namespace vantorel
