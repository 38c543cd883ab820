/*
 * Plays the account service's token call: it reads the client credential from the authorization
 * header and the user's name and password from the form, compares them with the scenario's account
 * and answers with a token or an error code. The comparisons are recorded as checks before the
 * answer is chosen, so a refused login shows which value differed. Secrets are recorded as hashes
 * or left out.
 */
#include "Credentials.h"
#include "Endpoints.h"
#include "WireForm.h"

#include <Poco/JSON/Object.h>

namespace kestrova_sim {
namespace {

using Poco::JSON::Object;

struct PasswordGrant {
    std::string username;
    std::string password;
};

// The body must be exactly grant_type, username, password in this order, each name=value
// percent-encoded byte by byte with upper-case hex digits.
PasswordGrant readPasswordGrant(Exchange& exchange) {
    const std::string body = exchange.readBody(64 * 1024);
    const auto fields = splitQuery(body);
    // The count comes first, so the indexes after it are valid. Names and grant type are compared
    // as sent, without percent-decoding.
    require(fields.size() == 3 && fields[0].first == "grant_type" && fields[1].first == "username" &&
                fields[2].first == "password",
            "form body must hold grant_type, username and password in this order");
    require(fields[0].second == "password", "grant_type is \"" + fields[0].second + "\", not \"password\"");
    // The encoding is checked on the raw text, because after decoding the different spellings of a
    // character can't be told apart.
    require(isCanonicalPercentEncoding(fields[1].second), "username is not percent-encoded byte by byte");
    require(isCanonicalPercentEncoding(fields[2].second), "password is not percent-encoded byte by byte");
    PasswordGrant grant{percentDecode(fields[1].second), percentDecode(fields[2].second)};

    Object::Ptr summary(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    summary->set("grant_type", fields[0].second);
    summary->set("username", grant.username);
    summary->set("password", "<redacted>");
    exchange.recordBody(summary);
    exchange.checks()->set("passwordEmpty", grant.password.empty());
    // The hash lets a test confirm which password arrived although the recorded body holds only a
    // placeholder.
    exchange.checks()->set("passwordSha256", sha256Hex(grant.password));
    return grant;
}

// An account value the scenario leaves unset gets no entry at all, which keeps "not compared"
// apart from "compared and different". matches() accepts anything in that case.
void setMatch(Exchange& exchange, const char* name, const std::optional<std::string>& expected,
              const std::string& actual) {
    if (expected) exchange.checks()->set(name, *expected == actual);
}

bool matches(const std::optional<std::string>& expected, const std::string& actual) {
    return !expected || *expected == actual;
}

Object::Ptr accountAnswer(int code, const std::string& message) {
    Object::Ptr answer(new Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", code);
    answer->set("message", message);
    return answer;
}

}  // namespace

void handleAccountToken(Exchange& exchange) {
    exchange.keepAnswerOutOfJournal();
    exchange.expectVersion("HTTP/1.0");
    exchange.expectHeaders({{"Content-Type", std::string("application/x-www-form-urlencoded")},
                            {"authorization", std::nullopt, true, true}},
                           BodyRule::Sized);
    const std::optional<BasicCredential> client = readBasicCredential(exchange);
    const PasswordGrant grant = readPasswordGrant(exchange);
    const Scenario::Account& account = exchange.scenario().account;
    const CallRule rule = exchange.nextRule();

    // A request without an authorization header is compared as an empty key and secret. It passes
    // where the scenario sets no expectation and is otherwise handled like any other credential,
    // not as a malformed request.
    const std::string key = client ? client->key : std::string();
    const std::string secret = client ? client->secret : std::string();
    setMatch(exchange, "appKeyMatches", account.appKey, key);
    setMatch(exchange, "appSecretMatches", account.appSecret, secret);
    setMatch(exchange, "usernameMatches", account.username, grant.username);
    setMatch(exchange, "passwordMatches", account.password, grant.password);

    // The client is judged before the user, so a request with both a wrong key and a wrong
    // password gets 1002, not 1001.
    if (!matches(account.appKey, key) || !matches(account.appSecret, secret)) {
        exchange.answerJson(rule, accountAnswer(1002, "invalid client credential"));
    } else if (!matches(account.username, grant.username) || !matches(account.password, grant.password)) {
        exchange.answerJson(rule, accountAnswer(1001, "invalid username or password"));
    } else {
        // Success has code 0 and carries the token in a nested data object, which the two refusals
        // lack.
        Object::Ptr answer = accountAnswer(0, "ok");
        Object::Ptr data(new Object);
        data->set("access_token", account.userToken);
        answer->set("data", data);
        exchange.answerJson(rule, answer);
    }
}

}  // namespace kestrova_sim
