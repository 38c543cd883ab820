/*
 * Answers direct uploads and upload-policy requests, and provides the file ids, upload answers and
 * object keys shared with the bucket. Both handlers check version, headers, token and query before
 * answering; a form error throws at once, whereas a wrong token is only remembered and refused
 * later with status 200. Upload bytes stream through a HashingPipeline, so the journal gets their
 * size and digest rather than their content.
 */
#include "Credentials.h"
#include "Endpoints.h"
#include "FileAnswers.h"
#include "HashingPipeline.h"
#include "UploadBody.h"
#include "WireForm.h"

#include <Poco/JSON/Object.h>

namespace kestrova_sim {
namespace {

using Poco::JSON::Object;

// The authorization value is left open because readBearerToken() checks it; the flag demands the
// lower-case spelling of that name.
const std::vector<HeaderRule> kFileHeaders{{"Content-Type", std::string("application/octet-stream")},
                                           {"authorization", std::nullopt, true}};

// Accepts a single "name" pair and nothing else. The encoding is checked on the raw value, since
// decoding would hide how it was written; "name=a%20b" yields "a b".
std::string fileNameFromQuery(Exchange& exchange) {
    const auto pairs = splitQuery(exchange.query());
    require(pairs.size() == 1 && pairs[0].first == "name", "query must be exactly \"name=...\"");
    require(isCanonicalPercentEncoding(pairs[0].second), "name is not percent-encoded byte by byte");
    const std::string name = percentDecode(pairs[0].second);
    require(!name.empty(), "name is empty");
    exchange.checks()->set("fileName", name);
    return name;
}

// The file service answers a wrong access token in its own convention (status 200).
bool accessTokenValid(Exchange& exchange) {
    // Another scheme word throws, while a wrong token merely gives false.
    const bool valid = readBearerToken(exchange, "Bearer") == exchange.scenario().service.accessToken;
    exchange.checks()->set("tokenValid", valid);
    return valid;
}

void answerAuthenticationFailed(Exchange& exchange) {
    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", "authentication.failed");
    answer->set("message", "invalid access token");
    exchange.answerRefusal(200, "bearer token is not the issued access token", answer);
}

Object::Ptr success(Object::Ptr data) {
    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", "success");
    answer->set("message", "ok");
    answer->set("data", data);
    return answer;
}

}  // namespace

// Uses two counters: with two chosen ids, index 2 falls through to the generated form, where a
// serial index of 0 gives "file-1".
std::string issueFileId(Exchange& exchange) {
    const std::size_t index = exchange.state().nextIndex("fileIds");
    const std::vector<std::string>& chosen = exchange.scenario().fileIds;
    const std::string id = index < chosen.size()
                               ? chosen[index]
                               : "file-" + std::to_string(1 + exchange.state().nextIndex("serial:file"));
    exchange.state().rememberFile(id);
    return id;
}

void answerUploaded(Exchange& exchange, const CallRule& rule, const std::string& fileId) {
    Object::Ptr data(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    data->set("fileId", fileId);
    exchange.answerJson(rule, success(data));
}

void handleUpload(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.1");
    exchange.expectHeaders(kFileHeaders, BodyRule::Sized);
    // The verdict is held back until the body has been read, because the refusal has status 200
    // and leaves the connection open for a next request.
    const bool tokenValid = accessTokenValid(exchange);
    // Called for its checks and its journal entry; the name itself is not needed here.
    fileNameFromQuery(exchange);
    const UploadPlan plan = planUpload(exchange);

    BodySource source(exchange.bodyStream(), exchange.contentLength(), plan.resetAfterBytes);
    HashingPipeline digest(kUploadBlockSize, 4);
    while (true) {
        char* block = digest.acquire();
        const std::size_t got = source.read(block, digest.blockSize());
        // The empty block at the end is released too, pairing every acquire() with a release();
        // hashing zero bytes leaves the digest unchanged.
        digest.release(got);
        if (got == 0) break;
    }
    // Valid only after the loop has consumed the body, or its own bytes would count as extra.
    exchange.requireNothingBeyondBody();
    Object::Ptr body(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    body->set("size", static_cast<Poco::UInt64>(source.consumed()));
    body->set("sha256", digest.hexDigest());
    exchange.recordBody(body);

    if (!tokenValid) return answerAuthenticationFailed(exchange);
    if (plan.fail) return answerPlannedFailure(exchange, plan);
    const CallRule rule = exchange.nextRule();
    // An id is issued and remembered even when the rule replaces the answer that would carry it.
    answerUploaded(exchange, rule, issueFileId(exchange));
}

void handlePolicy(Exchange& exchange) {
    exchange.expectVersion("HTTP/1.1");
    exchange.expectHeaders(kFileHeaders, BodyRule::None);
    const bool tokenValid = accessTokenValid(exchange);
    // Runs before the token verdict is used, so a malformed query is rejected even with a wrong
    // token.
    const std::string name = fileNameFromQuery(exchange);
    if (!tokenValid) return answerAuthenticationFailed(exchange);

    const CallRule rule = exchange.nextRule();
    const Scenario::Policy& policy = exchange.scenario().policy;
    Object::Ptr data(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    data->set("host", Scenario::expand(policy.host, exchange.state().baseUrl()));
    data->set("policy", policy.policy);
    data->set("accessId", policy.accessId);
    data->set("signature", policy.signature);
    data->set("callbackBody", policy.callbackBody);
    data->set("objectKey", objectKeyFor(policy, name));
    exchange.answerJson(rule, success(data));
}

std::string objectKeyFor(const Scenario::Policy& policy, const std::string& fileName) {
    std::string key = policy.objectKey;
    const std::size_t at = key.find("{name}");
    // Replaces only the first placeholder, six characters long: "up/{name}" with "a.png" gives
    // "up/a.png". A template without one is returned as it is.
    if (at != std::string::npos) key.replace(at, 6, fileName);
    return key;
}

}  // namespace kestrova_sim
