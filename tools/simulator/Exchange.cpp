/*
 * Checks one HTTP request against its described form, answers it under a scenario rule and keeps a
 * journal record of the exchange. The constructor starts the record from the request line and
 * headers; expectHeaders() then validates the headers and sets the length readBody() relies on,
 * and nextRule() picks the rule that answerJson() or answerText() applies. Normal answers leave
 * through send(), and slow, oversized or cut ones through sendMisbehaving(). These paths share the
 * one record and end in finish(), which appends it once, so fields must be set before that call.
 */
#include "Exchange.h"

#include "WireForm.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Stringifier.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerSession.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timestamp.h>

#include <set>
#include <sstream>

namespace kestrova_sim {
namespace {

using Poco::JSON::Object;

// Tested between reads of 1 MiB in drainBody(), so the total can pass it by less than one buffer.
constexpr std::uint64_t kDrainLimit = 1ULL << 36;  // never wait for more than 64 GiB of unwanted body

// Names must be lower case here and in headersCurlSends(), because expectHeaders() looks them up
// by the lower-cased header name.
const std::set<std::string>& headersAlwaysAllowed() {
    // The HTTP layer adds these on its own; their values are not part of the described form.
    static const std::set<std::string> names{"host", "connection"};
    return names;
}

// Tolerated only from a client whose User-Agent starts with "curl/", and only when no rule
// describes the header; expectHeaders() lists the ones it let through under "relaxedForCurl".
const std::set<std::string>& headersCurlSends() {
    static const std::set<std::string> names{"user-agent", "accept", "expect"};
    return names;
}

// Rebuilds the query pair by pair so that only the value of userToken is hidden:
// "/a?type=0&userToken=abc" becomes "/a?type=0&userToken=<redacted>". The parameter name is
// matched exactly, including its case. A target without "?" is returned unchanged.
std::string redactedTarget(const std::string& target) {
    const std::size_t question = target.find('?');
    if (question == std::string::npos) return target;
    std::string result = target.substr(0, question + 1);
    bool first = true;
    for (const auto& pair : splitQuery(target.substr(question + 1))) {
        result +=
            (first ? "" : "&") + pair.first + "=" + (pair.first == "userToken" ? "<redacted>" : pair.second);
        first = false;
    }
    return result;
}

bool isSecretHeader(const std::string& lowerName) { return lowerName == "authorization"; }

// Removes each name both at the top level and inside "data", since an answer may carry the member
// in either place. Poco returns a null pointer when "data" is absent or not an object, hence the
// test.
void omitMembers(Object& answer, const std::vector<std::string>& names) {
    Object::Ptr data = answer.getObject("data");
    for (const std::string& name : names) {
        answer.remove(name);
        if (data) data->remove(name);
    }
}

// The HTTP session buffers what it reads ahead of the body; its count is protected.
struct SessionBuffer : Poco::Net::HTTPSession {
    // Naming the protected member through the derived class passes the access check, while the
    // resulting pointer still has the base class's member type, so it can be called on any
    // HTTPSession. No SessionBuffer object is ever created.
    static int bytesIn(const Poco::Net::HTTPSession& session) {
        return (session.*(&SessionBuffer::buffered))();
    }
};

}  // namespace

Exchange::Exchange(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                   SimulatorState& state, std::string call)
    : request_(request),
      response_(response),
      state_(state),
      scenario_(state.scenario()),
      call_(std::move(call)),
      record_(new Object(Poco::JSON_PRESERVE_KEY_ORDER)),
      checks_(new Object(Poco::JSON_PRESERVE_KEY_ORDER)),
      relaxed_(new Poco::JSON::Array) {
    const std::string& target = request.getURI();
    const std::size_t question = target.find('?');
    // Without a "?", question is npos and substr() takes the whole target as the path.
    path_ = target.substr(0, question);
    query_ = question == std::string::npos ? std::string() : target.substr(question + 1);
    // Must be known before recordRequest(), which writes the client kind into the record.
    fromCurl_ = toLower(request.get("User-Agent", "")).rfind("curl/", 0) == 0;
    recordRequest();
}

void Exchange::recordRequest() {
    record_->set("time", Poco::DateTimeFormatter::format(Poco::Timestamp(),
                                                         Poco::DateTimeFormat::ISO8601_FRAC_FORMAT));
    record_->set("call", call_);
    record_->set("method", request_.getMethod());
    record_->set("target", redactedTarget(request_.getURI()));
    record_->set("version", request_.getVersion());
    Object::Ptr headers(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    for (const auto& header : request_) {
        headers->set(header.first, isSecretHeader(toLower(header.first)) ? "<redacted>" : header.second);
    }
    record_->set("headers", headers);
    record_->set("client", fromCurl_ ? "curl" : "other");
    // checks_ is stored as a shared pointer, so entries added later, such as callIndex, still show
    // up in the record.
    record_->set("checks", checks_);
}

void Exchange::expectVersion(const std::string& version) {
    require(request_.getVersion() == version,
            "protocol version " + request_.getVersion() + " where " + version + " is described");
}

// Judges each received header in a fixed order: the rules first, then the names allowed for
// everyone, then the body headers, then the curl exceptions; whatever is left is unexpected.
// Missing headers and the body length are examined only after the whole list was seen.
void Exchange::expectHeaders(const std::vector<HeaderRule>& rules, BodyRule body) {
    std::set<std::string> seen;
    for (const auto& header : request_) {
        const std::string lower = toLower(header.first);
        // Names are compared in lower case, so "Accept" followed by "accept" counts as a duplicate
        // even though the spelling differs.
        require(seen.insert(lower).second, "header \"" + header.first + "\" sent twice");
        bool described = false;
        for (const HeaderRule& rule : rules) {
            if (toLower(rule.name) != lower) continue;
            described = true;
            require(!rule.exactNameCase || header.first == rule.name,
                    "header name \"" + header.first + "\" where \"" + rule.name + "\" is described");
            require(!rule.value || header.second == *rule.value,
                    "header \"" + rule.name + "\" is \"" +
                        (isSecretHeader(lower) ? "<redacted>" : header.second) + "\" where \"" +
                        rule.value.value_or("") + "\" is described");
        }
        // A header covered by a rule skips the built-in cases below, so a rule for User-Agent, for
        // example, holds for curl too.
        if (described || headersAlwaysAllowed().count(lower) != 0) continue;
        require(lower != "transfer-encoding",
                "Transfer-Encoding \"" + header.second + "\" where an exact Content-Length is described");
        // Only the contradiction with a bodiless request is caught here; the other body rules look
        // at the value after the loop.
        if (lower == "content-length") {
            require(body != BodyRule::None || header.second == "0",
                    "Content-Length " + header.second + " on a request that has no body");
            continue;
        }
        if (fromCurl_ && headersCurlSends().count(lower) != 0) {
            require(lower != "expect" || toLower(header.second) == "100-continue", "unexpected Expect value");
            relaxed_->add(header.first);
            continue;
        }
        require(false, "unexpected header \"" + header.first + "\"");
    }
    for (const HeaderRule& rule : rules) {
        require(rule.optional || seen.count(toLower(rule.name)) != 0, "header \"" + rule.name + "\" missing");
    }
    if (fromCurl_) record_->set("relaxedForCurl", relaxed_);

    const std::string length = request_.get("Content-Length", "");
    switch (body) {
        case BodyRule::None:
            break;
        case BodyRule::EmptyWithLength:
            require(length == "0", "\"Content-Length: 0\" missing");
            break;
        case BodyRule::Sized:
            require(!length.empty(), "Content-Length missing (the body must not be chunked)");
            // Tested before the conversion because std::stoull() would accept a leading space or
            // sign and stop quietly at trailing text, reading "12abc" as 12.
            require(isPlainDecimal(length),
                    "Content-Length \"" + length + "\" is not a plain decimal number");
            contentLength_ = std::stoull(length);
            break;
    }
}

std::string Exchange::header(const std::string& name) const { return request_.get(name, ""); }

std::istream& Exchange::bodyStream() {
    // Tells drainBody() that the body was handed out, so it does not start a second read that
    // could wait for bytes already consumed.
    bodyTouched_ = true;
    return request_.stream();
}

// Needs expectHeaders() with BodyRule::Sized first, which sets contentLength_. The announced
// length is held against the limit before the buffer is allocated, so a huge Content-Length costs
// no memory.
std::string Exchange::readBody(std::size_t limit) {
    require(contentLength_ <= limit,
            "body of " + std::to_string(contentLength_) + " bytes is larger than expected");
    std::string body(static_cast<std::size_t>(contentLength_), '\0');
    std::istream& stream = bodyStream();
    stream.read(&body[0], static_cast<std::streamsize>(body.size()));
    const auto received = static_cast<std::uint64_t>(stream.gcount());
    require(received == contentLength_, "body shorter than its Content-Length (" + std::to_string(received) +
                                            " of " + std::to_string(contentLength_) + " bytes)");
    requireNothingBeyondBody();
    return body;
}

// Adds what the session has read ahead to what waits in the socket; after the full body was read,
// both should be zero. With a Content-Length of 10 and 12 bytes already arrived, extra is 2. It
// sees only bytes that have arrived by now and does not wait for later ones.
void Exchange::requireNothingBeyondBody() {
    auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request_);
    if (impl == nullptr) return;
    const int extra = SessionBuffer::bytesIn(impl->session()) + impl->socket().available();
    require(extra <= 0,
            "more bytes than the Content-Length of " + std::to_string(contentLength_) + " arrived");
}

CallRule Exchange::nextRule() {
    const std::size_t index = state_.nextIndex("call:" + call_);
    // Journaled so that a reader can tell which index selected the rule for this answer.
    checks_->set("callIndex", static_cast<Poco::UInt64>(index));
    return scenario_->ruleFor(call_, index);
}

// A scripted answer replaces the default one entirely, so code, message and omit affect only the
// default. A scripted string is sent as it stands, without JSON quoting. The default object is
// changed in place through the shared pointer.
std::string Exchange::applyRule(const CallRule& rule, Object::Ptr answer) const {
    std::ostringstream text;
    if (rule.answer) {
        if (rule.answer->isString()) {
            text << rule.answer->extract<std::string>();
        } else {
            Poco::JSON::Stringifier::stringify(*rule.answer, text);
        }
    } else {
        if (rule.code) answer->set("code", *rule.code);
        if (rule.message) answer->set("message", *rule.message);
        // Comes after code and message are set, so a name listed in omit is gone even when the
        // rule also gives it a value.
        omitMembers(*answer, rule.omit);
        answer->stringify(text);
    }
    std::string body = text.str();
    // Cuts the last two bytes so the closing part is lost: {"code":"0"} has 12 bytes and leaves as
    // the 10 bytes {"code":"0. A body of two bytes or fewer becomes empty.
    if (rule.malformedJson) body.resize(body.size() > 2 ? body.size() - 2 : 0);
    return body;
}

void Exchange::answerJson(const CallRule& rule, Object::Ptr defaultAnswer) {
    const std::string body = applyRule(rule, defaultAnswer);
    if (rule.delayMs > 0) state_.sleepFor(std::chrono::milliseconds(rule.delayMs));
    if (!sendMisbehaving(rule, "application/json", body))
        send(rule.status, rule.reason, "application/json", body, &rule);
}

// Of the rule's changes to the content only a scripted answer applies here; code, message, omit
// and malformedJson have no effect on text.
void Exchange::answerText(const CallRule& rule, const std::string& text) {
    std::string body = text;
    if (rule.answer)
        body = rule.answer->isString() ? rule.answer->extract<std::string>() : rule.answer->toString();
    if (rule.delayMs > 0) state_.sleepFor(std::chrono::milliseconds(rule.delayMs));
    if (!sendMisbehaving(rule, "text/plain", body)) send(rule.status, rule.reason, "text/plain", body, &rule);
}

// Passes no rule to send(), so scripted delays and headers do not touch a refusal. The reason goes
// only into the journal; the client sees the status's standard phrase and the given body.
void Exchange::answerRefusal(int status, const std::string& reason, Object::Ptr body) {
    record_->set("refusal", reason);
    std::ostringstream text;
    body->stringify(text);
    send(status, "", "application/json", text.str());
}

void Exchange::setStatus(int status, const std::string& reason) {
    if (reason.empty()) {
        response_.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    } else {
        response_.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status), reason);
    }
}

// Returns false, with nothing changed, when the rule asks for no misbehaviour, and the caller then
// uses send(). Returning true means the exchange is journaled and the connection used up. The
// rule's extra headers and the answer text are left out on this path. A cut wins over a flood, and
// a flood over a drip.
bool Exchange::sendMisbehaving(const CallRule& rule, const std::string& contentType,
                               const std::string& body) {
    if (rule.dripMs <= 0 && rule.floodBytes == 0 && !rule.cutAnswer) return false;
    answered_ = true;
    record_->set("status", rule.status);
    setStatus(rule.status, rule.reason);
    response_.setContentType(contentType);
    response_.setKeepAlive(false);
    // The announced length is that of the complete answer, also for a cut: a 100-byte body is
    // announced as 100 and only 50 bytes follow.
    const std::uint64_t total = rule.floodBytes > 0 ? rule.floodBytes : body.size();
    if (rule.floodChunked)
        response_.setChunkedTransferEncoding(true);
    else
        response_.setContentLength64(static_cast<Poco::Int64>(total));
    record_->set("outcome", rule.floodBytes > 0 ? "flooded" : rule.cutAnswer ? "cut" : "drip-fed");
    // Journaled before the transfer, which may last long or break off halfway.
    finish();
    std::ostream& out = response_.send();
    out.flush();
    if (rule.cutAnswer) {
        out.write(body.data(), static_cast<std::streamsize>(body.size() / 2)).flush();
        // An orderly end of the connection in the middle of the announced answer.
        if (auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request_))
            impl->socket().shutdown();
        return true;
    }
    const std::string filler(64 * 1024, 'x');
    std::uint64_t sent = 0;
    // Ends when the client has had it all, goes away (a failed write) or the simulator stops.
    while (sent < total && out) {
        if (rule.floodBytes > 0) {
            // The last piece is shortened to end exactly at the total: a flood of 100000 bytes
            // goes out as 65536 and then 34464.
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(filler.size(), total - sent));
            out.write(filler.data(), static_cast<std::streamsize>(piece));
            sent += piece;
        } else {
            // Flushed byte by byte, or the stream would collect them and defeat the drip. Here
            // dripMs is above zero, since the other two cases are already handled; 100 bytes at 50
            // ms take about 5 seconds.
            out.put(body[static_cast<std::size_t>(sent)]).flush();
            ++sent;
            if (!state_.sleepFor(std::chrono::milliseconds(rule.dripMs))) break;
        }
    }
    out.flush();
    return true;
}

// rule is null for answers that no scenario shapes, such as those of reject() and answerRefusal().
void Exchange::send(int status, const std::string& reason, const std::string& contentType,
                    const std::string& body, const CallRule* rule) {
    answered_ = true;
    record_->set("status", status);
    if (journalAnswer_) record_->set("answer", body);
    setStatus(status, reason);
    response_.setContentType(contentType);
    response_.setContentLength(static_cast<std::streamsize>(body.size()));
    if (status != 200) response_.setKeepAlive(false);
    // The headers set above serve as defaults that the rule may replace, so this branch has to
    // come after them.
    if (rule && !rule->headers.empty()) return sendWithHeaders(*rule, body);
    // Journaled before the answer leaves, so a client that has its answer finds the record.
    record_->set("outcome", "answered");
    finish();
    response_.send() << body;
}

void Exchange::sendWithHeaders(const CallRule& rule, const std::string& body) {
    for (const auto& [name, values] : rule.headers) {
        // Erasing first lets the rule replace a default, remove it with an empty list, or repeat
        // it: two values for Content-Length produce two header lines.
        response_.erase(name);
        for (const std::string& value : values) response_.add(name, value);
    }
    // Set after the rule's headers, because the end of the connection is what marks the end of the
    // body here.
    response_.setKeepAlive(false);
    record_->set("outcome", "answered");
    finish();
    // Written to the socket as they stand: the server's own stream would cut the answer at the
    // (possibly bad) length it announces. The connection then ends, which ends the body.
    std::ostringstream head;
    response_.write(head);
    const std::string answer = head.str() + body;
    if (auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request_)) {
        impl->socket().sendBytes(answer.data(), static_cast<int>(answer.size()));
        impl->socket().shutdown();
    }
}

// Reads and discards a body that nobody has started to read. Otherwise the connection would close
// with unread data, which can reset it before a client that is still sending has seen the answer.
void Exchange::drainBody() {
    // Without Content-Length or chunked coding a request has no body; reading would only wait.
    const bool hasBody = request_.has("Content-Length") || request_.getChunkedTransferEncoding();
    if (bodyTouched_ || !hasBody) return;
    bodyTouched_ = true;
    std::istream& stream = request_.stream();
    std::vector<char> buffer(1 << 20);
    std::uint64_t drained = 0;
    while (stream && drained < kDrainLimit) {
        stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        drained += static_cast<std::uint64_t>(stream.gcount());
        if (stream.gcount() == 0) break;
    }
    record_->set("drainedBodyBytes", static_cast<Poco::UInt64>(drained));
}

void Exchange::reject(const std::string& reason) {
    record_->set("reason", reason);
    // Has to precede send(), which journals the record, so that drainedBodyBytes is part of it.
    drainBody();
    Object::Ptr body(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    body->set("code", "bad.request");
    body->set("message", reason);
    std::ostringstream text;
    body->stringify(text);
    send(400, "", "application/json", text.str());
}

void Exchange::resetConnection(const std::string& why) {
    record_->set("outcome", "reset");
    record_->set("reason", why);
    answered_ = true;
    finish();
    auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request_);
    if (impl == nullptr) return;
    Poco::Net::StreamSocket& socket = impl->socket();
    // Closing with unread data and a zero linger time makes the kernel send RST.
    socket.setLinger(true, 0);
    socket.close();
}

// Only fills in the record; a later finish() has to append it.
void Exchange::recordFailure(const std::string& error) {
    if (journaled_) return;  // the answer (or reset) is already on record
    record_->set("outcome", "error");
    record_->set("error", error);
}

// May be called repeatedly, and only the first call appends, so an exchange yields one record. The
// outcome "unanswered" remains for an exchange that reaches this point without an answer, reset or
// recorded failure.
void Exchange::finish() {
    if (journaled_) return;
    journaled_ = true;
    if (!record_->has("outcome")) record_->set("outcome", "unanswered");
    state_.journal().append(record_);
}

}  // namespace kestrova_sim
