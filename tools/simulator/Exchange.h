#ifndef VANTOREL_TOOLS_SIMULATOR_EXCHANGE_H
#define VANTOREL_TOOLS_SIMULATOR_EXCHANGE_H

#include "Scenario.h"
#include "SimulatorState.h"

#include <Poco/JSON/Object.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova_sim {

/// What a request may carry as its body, judged by its headers.
enum class BodyRule {
    None,             ///< no body: no Content-Length, or Content-Length 0
    EmptyWithLength,  ///< no body, and "Content-Length: 0" must be sent
    Sized,            ///< a body with an exact Content-Length (no chunked coding)
};

/// One header the described wire form sends.
struct HeaderRule {
    std::string name;
    std::optional<std::string> value;  ///< exact value; unset = checked by the caller
    bool exactNameCase = false;        ///< the name must be written exactly like this
    bool optional = false;
};

/// One request and its answer: the strictness checks shared by all endpoints, reading the
/// body, answering under the scenario's rule for this call, and the journal record. Checks
/// throw WireFormError; the router turns that into reject(). Secrets never enter the record:
/// the "authorization" header and a "userToken" query value are written as "<redacted>".
class Exchange {
  public:
    Exchange(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
             SimulatorState& state, std::string call);

    SimulatorState& state() { return state_; }
    /// The scenario as it was when the request arrived.
    const Scenario& scenario() const { return *scenario_; }
    const std::string& call() const { return call_; }
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    bool fromCurl() const { return fromCurl_; }
    bool answered() const { return answered_; }

    /// Derived facts for the journal ("checks" member).
    Poco::JSON::Object::Ptr checks() { return checks_; }
    /// Summary of the body for the journal ("body" member).
    void recordBody(const Poco::Dynamic::Var& body) { record_->set("body", body); }
    /// Keeps the answer body out of the journal (answers that carry tokens).
    void keepAnswerOutOfJournal() { journalAnswer_ = false; }

    void expectVersion(const std::string& version);
    void expectHeaders(const std::vector<HeaderRule>& rules, BodyRule body);
    std::string header(const std::string& name) const;
    std::uint64_t contentLength() const { return contentLength_; }

    /// The body stream; the caller reads exactly contentLength() bytes from it.
    std::istream& bodyStream();
    /// Reads the whole body (exactly Content-Length bytes, at most limit).
    std::string readBody(std::size_t limit);

    /// After the whole body has been read: fails when more bytes than Content-Length already
    /// arrived (best effort: bytes still in flight are not seen).
    void requireNothingBeyondBody();

    /// The scenario's rule for this call (advances the call counter).
    CallRule nextRule();

    /// Answers with the rule applied to the default JSON answer.
    void answerJson(const CallRule& rule, Poco::JSON::Object::Ptr defaultAnswer);
    /// Answers with a text body (the rule may still replace status, body and delay).
    void answerText(const CallRule& rule, const std::string& text);
    /// Answers with a fixed status and JSON body, recording the reason.
    void answerRefusal(int status, const std::string& reason, Poco::JSON::Object::Ptr body);

    /// 400 with the reason; the unread body is drained first so the client can read the answer.
    void reject(const std::string& reason);
    /// Drops the connection abortively (RST), as a broken network would.
    void resetConnection(const std::string& why);
    /// Records an unexpected failure while handling the request.
    void recordFailure(const std::string& error);
    /// Writes the journal record unless already written (answers and resets write it before
    /// they reach the client); call at the end.
    void finish();

  private:
    void recordRequest();
    void send(int status, const std::string& reason, const std::string& contentType, const std::string& body,
              const CallRule* rule = nullptr);
    void sendWithHeaders(const CallRule& rule, const std::string& body);
    /// Sends the answer as the rule says it misbehaves (drip-fed or flooded); false when it says
    /// nothing of the kind.
    bool sendMisbehaving(const CallRule& rule, const std::string& contentType, const std::string& body);
    void setStatus(int status, const std::string& reason);
    void drainBody();
    std::string applyRule(const CallRule& rule, Poco::JSON::Object::Ptr answer) const;

    Poco::Net::HTTPServerRequest& request_;
    Poco::Net::HTTPServerResponse& response_;
    SimulatorState& state_;
    std::shared_ptr<const Scenario> scenario_;
    std::string call_;
    std::string path_, query_;
    bool fromCurl_ = false;
    bool bodyTouched_ = false;
    bool answered_ = false;
    bool journalAnswer_ = true;
    bool journaled_ = false;
    std::uint64_t contentLength_ = 0;
    Poco::JSON::Object::Ptr record_;
    Poco::JSON::Object::Ptr checks_;
    Poco::JSON::Array::Ptr relaxed_;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_EXCHANGE_H
