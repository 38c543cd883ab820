/*
 * Answers the calls that issue the service token, create a job, report progress and submit a task.
 * Each handler first checks the version, headers, query and body, where a deviation throws through
 * require, and records its findings as checks on the exchange. The job calls compare the bearer
 * token early but refuse a wrong one only after the request's form has been checked. The rule and
 * the next scripted id or answer are taken after that, so a refused call uses up neither. Job ids
 * remembered at creation are looked up again by the later calls.
 */
#include "Credentials.h"
#include "Endpoints.h"
#include "WireForm.h"

#include <Poco/JSON/Object.h>
#include <Poco/JSON/ParseHandler.h>
#include <Poco/JSON/Parser.h>

namespace kestrova_sim {
namespace {

using Poco::JSON::Object;

const std::vector<HeaderRule> kRenderHeaders{{"Content-Type", std::string("application/json")},
                                             {"authorization", std::nullopt, true}};

// Splits after the leading '/', so "/kvx/image/jobs/7/uploading" gives kvx, image, jobs, 7,
// uploading and the job id has index 3. In the paths with "v2" it has index 4. A trailing '/'
// yields an empty last segment.
std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        segments.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return segments;
}

std::string queryValue(Exchange& exchange, const std::string& name) {
    const auto pairs = splitQuery(exchange.query());
    require(pairs.size() == 1 && pairs[0].first == name,
            "query \"" + exchange.query() + "\" where exactly \"" + name + "=...\" is described");
    // The encoding is checked on the raw text, because decoding would hide how the value was
    // written.
    require(isCanonicalPercentEncoding(pairs[0].second), name + " is not percent-encoded byte by byte");
    return percentDecode(pairs[0].second);
}

// Job ids travel percent-encoded in the path; the segment must be their canonical encoding.
std::string jobIdFromPath(Exchange& exchange, std::size_t segment) {
    // at() relies on the router having matched the path pattern, which guarantees that this
    // segment exists and is not empty.
    const std::string raw = pathSegments(exchange.path()).at(segment);
    require(isCanonicalPercentEncoding(raw), "job id in the path is not percent-encoded byte by byte");
    const std::string jobId = percentDecode(raw);
    exchange.checks()->set("jobId", jobId);
    // An unknown job is only recorded as a check; the call still goes on.
    exchange.checks()->set("jobKnown", exchange.state().knowsJob(jobId));
    return jobId;
}

// The job calls carry "Bearer " + the service token issued by the service token call.
bool bearerIsServiceToken(Exchange& exchange) {
    // Returns the result instead of throwing, so that the handlers can finish checking the request
    // before they answer 401.
    const bool valid = readBearerToken(exchange, "Bearer") == exchange.scenario().service.token;
    exchange.checks()->set("tokenValid", valid);
    return valid;
}

void refuseToken(Exchange& exchange) {
    Object::Ptr body(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    body->set("code", 401);
    body->set("message", "invalid token");
    exchange.answerRefusal(401, "bearer token is not the issued service token", body);
}

Object::Ptr parseCompactObject(const std::string& body) {
    // Has to look at the raw text, since white space between members is lost once the body is
    // parsed.
    require(isCompactJson(body), "JSON body is not compact (white space between members)");
    // The argument true keeps the members in the order they were sent. Without it the object would
    // list its names sorted, and the order check in checkTaskBody could never fail.
    Poco::JSON::Parser parser(new Poco::JSON::ParseHandler(true));
    Poco::Dynamic::Var document;
    try {
        document = parser.parse(body);
    } catch (const Poco::Exception& error) {
        throw WireFormError("body is not JSON: " + error.displayText());
    }
    require(document.type() == typeid(Object::Ptr), "JSON body is not an object");
    return document.extract<Object::Ptr>();
}

std::string defaultTaskAnswer(const std::string& jobId) {
    // Job id "42" is answered with "42", while "0" and ids that are not plain decimals are
    // answered with "1".
    return isPlainDecimal(jobId) && jobId != "0" ? jobId : "1";
}

// The task: one JSON string member per run setting, names in ascending byte order, never
// "password". What the workflow adds ("fileId", "camera_ver", "cameras") is recorded as checks,
// since the call itself may carry any settings.
void checkTaskBody(Exchange& exchange, const std::string& fileId) {
    Object::Ptr body = parseCompactObject(exchange.readBody(16 * 1024 * 1024));
    const bool hasPassword = body->has("password");
    exchange.checks()->set("hasPassword", hasPassword);
    // The value is replaced before recordBody, and the member is rejected only afterwards, so the
    // journal shows the refused body without the password itself.
    if (hasPassword) body->set("password", "<redacted>");
    exchange.recordBody(body);
    require(!hasPassword, "task body carries the member \"password\"");

    Object::NameList names;
    body->getNames(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        require(body->get(names[i]).isString(), "task member \"" + names[i] + "\" is not a JSON string");
        // Compares neighbours as bytes, so "Zoom" must come before "angle" because 'Z' is 0x5A and
        // 'a' is 0x61. The first name has no predecessor and passes.
        require(i == 0 || names[i - 1] < names[i],
                "task members are not in ascending byte order at \"" + names[i] + "\"");
    }
    // A differing or absent fileId is recorded as false and does not reject the call.
    exchange.checks()->set("fileIdMatchesQuery",
                           body->has("fileId") && body->getValue<std::string>("fileId") == fileId);
    if (body->has("cameras")) {
        bool camerasArray = false;
        try {
            // The member is a string whose text is parsed as JSON a second time. Text that does
            // not parse leaves the flag false instead of failing the call.
            camerasArray = Poco::JSON::Parser().parse(body->getValue<std::string>("cameras")).type() ==
                           typeid(Poco::JSON::Array::Ptr);
        } catch (const Poco::Exception&) {
        }
        exchange.checks()->set("camerasIsJsonArrayText", camerasArray);
    }
}

}  // namespace

void handleServiceToken(Exchange& exchange) {
    // The answer built below carries both service tokens, so this comes before any step that can
    // throw.
    exchange.keepAnswerOutOfJournal();
    exchange.expectVersion("HTTP/1.0");
    exchange.expectHeaders(kRenderHeaders, BodyRule::None);
    const auto pairs = splitQuery(exchange.query());
    require(pairs.size() == 2 && pairs[0].first == "type" && pairs[0].second == "0" &&
                pairs[1].first == "userToken",
            "query must be exactly \"type=0&userToken=...\"");
    require(isCanonicalPercentEncoding(pairs[1].second), "userToken is not percent-encoded byte by byte");
    const std::string userToken = percentDecode(pairs[1].second);
    // This call passes the scheme in lower case, whereas the job calls pass "Bearer".
    const std::string bearer = readBearerToken(exchange, "bearer");
    require(bearer == userToken, "the bearer token differs from the userToken of the query");
    const Scenario& scenario = exchange.scenario();
    // The two copies of the token must agree, but whether they equal the scenario's token is only
    // recorded, so a foreign token still gets an answer.
    exchange.checks()->set("userTokenIssued", userToken == scenario.account.userToken);

    const CallRule rule = exchange.nextRule();
    const std::string& base = exchange.state().baseUrl();
    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", 0);
    answer->set("message", "ok");
    answer->set("token", scenario.service.token);
    answer->set("accessToken", scenario.service.accessToken);
    answer->set("jobBaseUrl", Scenario::expand(scenario.service.jobBaseUrl, base));
    answer->set("fileBaseUrl", Scenario::expand(scenario.service.fileBaseUrl, base));
    answer->set("renderBaseUrl", Scenario::expand(scenario.service.renderBaseUrl, base));
    exchange.answerJson(rule, answer);
}

void handleCreateJob(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.0");
    exchange.expectHeaders(kRenderHeaders, BodyRule::Sized);
    const bool tokenValid = bearerIsServiceToken(exchange);
    const Object::Ptr body = parseCompactObject(exchange.readBody(64 * 1024));
    require(body->size() == 1 && body->has("name") && body->get("name").isString(),
            "job body must be an object with the single string member \"name\"");
    exchange.recordBody(body);
    if (!tokenValid) return refuseToken(exchange);

    const CallRule rule = exchange.nextRule();
    const std::size_t index = exchange.state().nextIndex("jobIds");
    const std::vector<Poco::Dynamic::Var>& chosen = exchange.scenario().jobIds;
    // Ids listed in the scenario are used first. After that a separate counter supplies them, so
    // the generated numbers start at the same value however many ids were listed.
    const Poco::Dynamic::Var id =
        index < chosen.size()
            ? chosen[index]
            : Poco::Dynamic::Var(static_cast<Poco::Int64>(1001 + exchange.state().nextIndex("serial:job")));
    // A listed id may be a number or a string. It is remembered as text, because later calls bring
    // it as text in the path, while the answer below keeps its JSON type.
    exchange.state().rememberJob(id.convert<std::string>());
    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("id", id);
    answer->set("message", "ok");
    exchange.answerJson(rule, answer);
}

void handleProgress(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.0");
    exchange.expectHeaders(kRenderHeaders, BodyRule::EmptyWithLength);
    const bool tokenValid = bearerIsServiceToken(exchange);
    // Called for its encoding check and the checks it records; the id itself is not needed here.
    jobIdFromPath(exchange, 3);
    const auto pairs = splitQuery(exchange.query());
    require(pairs.size() == 1 && pairs[0].first == "percentage", "query must be exactly \"percentage=N\"");
    // The digits are verified before stoll runs, and the limit of 100 keeps the stoi below in
    // range.
    require(isPlainDecimal(pairs[0].second) && std::stoll(pairs[0].second) <= 100,
            "percentage \"" + pairs[0].second + "\" is not a decimal number from 0 to 100");
    exchange.checks()->set("percentage", std::stoi(pairs[0].second));
    if (!tokenValid) return refuseToken(exchange);

    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", 0);
    answer->set("message", "ok");
    exchange.answerJson(exchange.nextRule(), answer);
}

void handleSubmitTask(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.0");
    exchange.expectHeaders(kRenderHeaders, BodyRule::Sized);
    const bool tokenValid = bearerIsServiceToken(exchange);
    const std::string jobId = jobIdFromPath(exchange, 4);
    const std::string fileId = queryValue(exchange, "fileId");
    exchange.checks()->set("fileId", fileId);
    exchange.checks()->set("fileKnown", exchange.state().knowsFile(fileId));

    checkTaskBody(exchange, fileId);
    if (!tokenValid) return refuseToken(exchange);

    const CallRule rule = exchange.nextRule();
    const std::size_t index = exchange.state().nextIndex("taskAnswers");
    const std::vector<std::string>& answers = exchange.scenario().taskAnswers;
    // The answer is plain text rather than JSON: the next scripted entry while there is one, then
    // the default derived from the job id.
    exchange.answerText(rule, index < answers.size() ? answers[index] : defaultTaskAnswer(jobId));
}

}  // namespace kestrova_sim
