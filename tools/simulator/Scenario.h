#ifndef VANTOREL_TOOLS_SIMULATOR_SCENARIO_H
#define VANTOREL_TOOLS_SIMULATOR_SCENARIO_H

#include <Poco/Dynamic/Var.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova_sim {

/// How one call of one endpoint is answered when the scenario overrides it.
struct CallRule {
    int status = 200;                          ///< HTTP status to send
    std::string reason;                        ///< reason phrase; empty = the standard one
    std::optional<Poco::Dynamic::Var> code;    ///< replaces "code" in the default answer
    std::optional<std::string> message;        ///< replaces "message" in the default answer
    std::optional<Poco::Dynamic::Var> answer;  ///< whole answer: a JSON value, or a string sent as raw text
    std::vector<std::string> omit;  ///< members removed from the default answer (top level or "data")
    bool malformedJson = false;     ///< cut the answer so that it is not valid JSON
    int delayMs = 0;                ///< wait this long after reading the request, before answering
    int dripMs = 0;                 ///< send the answer body one byte every dripMs milliseconds
    std::uint64_t floodBytes = 0;   ///< answer with a body of this many filler bytes instead
    bool floodChunked = false;      ///< ... sent in chunked coding, without a Content-Length
    bool cutAnswer = false;         ///< announce the whole answer, send half of it, close
    /// answer headers set after the usual ones (replacing one of the same name); a name given a list
    /// of values is sent once per value
    std::vector<std::pair<std::string, std::vector<std::string>>> headers;
};

/// The simulator's behaviour: what it issues and how it misbehaves. Parsed from the
/// scenario JSON (see the --help text for the format); unknown members are refused so
/// that a mistyped scenario fails loudly instead of silently doing the default.
struct Scenario {
    struct Account {
        std::string userToken = "sim-user-token";
        std::optional<std::string> username, password, appKey, appSecret;  ///< checked when set
    } account;

    struct Service {
        std::string token = "sim-jwt-token";
        std::string accessToken = "sim-access-token";
        std::string jobBaseUrl = "{base}", fileBaseUrl = "{base}", renderBaseUrl = "{base}";
    } service;

    std::vector<Poco::Dynamic::Var> jobIds;  ///< "id" of successive job creations
    std::vector<std::string> fileIds;        ///< file ids of successive uploads
    std::vector<std::string> taskAnswers;    ///< bodies answered to successive task submissions

    struct Policy {
        std::string host = "{base}/bucket";
        std::string policy = "eyJleHBpcmF0aW9uIjoiMjA5OS0wMS0wMVQwMDowMDowMFoifQ==";
        std::string accessId = "SIMACCESSID0001";
        std::string signature = "c2ltdWxhdGVkLXNpZ25hdHVyZQ==";
        std::string callbackBody = "eyJjYWxsYmFja1VybCI6Imh0dHBzOi8vbG9jYWxob3N0L2NhbGxiYWNrIn0=";
        std::string objectKey = "scenes/{name}";
    } policy;

    struct Uploads {
        int failFirst = 0;  ///< answer the first N uploads with failStatus
        int failStatus = 500;
        int resetFirst = 0;                     ///< reset the connection of the first N uploads ...
        std::uint64_t resetAfterBytes = 65536;  ///< ... after this many body bytes
    } uploads;

    struct RuleList {
        bool repeat = false;  ///< one rule for every call (object form) or one per call (array form)
        std::vector<CallRule> rules;
    };
    std::map<std::string, RuleList> calls;

    /// Parses a scenario document; throws std::invalid_argument with the reason.
    static Scenario parse(const std::string& json);

    /// The rule for the index-th (0-based) call of the named endpoint, or the plain default.
    CallRule ruleFor(const std::string& call, std::size_t index) const;

    /// Replaces "{base}" in a configured address by the simulator's own base URL.
    static std::string expand(const std::string& text, const std::string& baseUrl);

    /// Names of the endpoints a rule can be given for.
    static const std::vector<std::string>& callNames();
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_SCENARIO_H
