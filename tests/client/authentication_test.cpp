#include "ClientTestSupport.h"

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

class Authentication : public ClientTest {
  protected:
    // The user name holds a space and a two-byte UTF-8 character, so the call succeeds against a
    // matching account only if both survive the encoding of the request. The default key and
    // secret are the 32-character values that the first test puts into its scenario.
    CallOutcome getUserToken(std::string& userToken, const std::string& key = std::string(32, 'k'),
                             const std::string& secret = std::string(32, 's')) {
        return client->getUserAccessToken(url("/v3/api/oauth2/token"), "a b\xC3\xA9", "pass word", key,
                                          secret, userToken);
    }
    CallOutcome getServiceToken() {
        return client->getKVXToken(url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token"),
                                   "sim-user-token");
    }

    // Where the client now sends job calls and uploads, and whether it holds an access token: a
    // job creation and an upload are made, and the targets the simulator saw are returned.
    struct Destinations {
        std::string jobTarget;
        std::string uploadTarget;  // empty when the client had no access token
    };
    // Uses non-fatal checks only, because the fatal ASSERT macros cannot be used in a function
    // that returns a value.
    Destinations destinations() {
        TestFile file("x", "d.zip");
        std::string jobId, fileId;
        client->postKVXRenderTask("p", jobId);
        // Reads the newest journal entry, so no other request may come between the job creation
        // and this line.
        const std::string jobTarget = simulator.journal().back()->getValue<std::string>("target");
        const std::size_t before = simulator.journal().size();
        // NoAccessToken means that the client gave up before sending anything. Any other outcome,
        // even a failure, counts as sent.
        const bool sent =
            client->uploadScene(file.path(), "d.zip", fileId).kind != CallOutcome::NoAccessToken;
        const auto journal = simulator.journal();
        // Ties the outcome to the traffic: the journal must grow exactly when the client claims to
        // have tried, otherwise the last entry would still be the job creation.
        EXPECT_EQ(journal.size() > before, sent);
        return {jobTarget, sent ? journal.back()->getValue<std::string>("target") : ""};
    }
};

TEST_F(Authentication, UserTokenFromTheAccountService) {
    simulator.setScenario(R"({"account": {"username": "a b\u00e9", "password": "pass word",
        "appKey": "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", "appSecret": "ssssssssssssssssssssssssssssssss"}})");
    std::string userToken;
    ASSERT_TRUE(getUserToken(userToken).succeeded()) << capture->dump() << simulator.output();
    EXPECT_EQ(userToken, "sim-user-token");
    auto calls = simulator.journal("accountToken");
    // Fatal, because the entry is indexed next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");
    EXPECT_TRUE(capture->hasPrefix("getUserToken", Priority::PRIO_INFORMATION, "success"));
    expectNoSecretLogged();

    // Without an application key the request carries no credential and is still sent.
    EXPECT_TRUE(outcomeIs(client->getUserAccessToken(url("/v3/api/oauth2/token"), "a b\xC3\xA9", "pass word",
                                                     "", std::string(32, 's'), userToken),
                          CallOutcome::Refused, "failed: code=1002, message=invalid client credential"));
    // The journal is read again to include the second request; the first one stays at index 0.
    calls = simulator.journal("accountToken");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1]->getObject("headers")->has("authorization"));
    EXPECT_TRUE(capture->has("getUserToken", Priority::PRIO_INFORMATION,
                             "failed: code=1002, message=invalid client credential"));
}

TEST_F(Authentication, UserTokenFailures) {
    struct Case {
        const char* scenario;
        CallOutcome::Kind kind;
        const char* logger;
        Priority priority;
        const char* line;  // exact, or a prefix when it ends with "= "
    };
    const Case cases[] = {
        {R"({"calls": {"accountToken": {"status": 503, "reason": "Service Unavailable", "answer": ""}}})",
         CallOutcome::HttpError, "getUserAccessToken", Priority::PRIO_ERROR,
         "http status failed: status=503 reason=Service Unavailable host={host}"},
        // The service's own words, without the password it echoes and with its line break escaped.
        {R"({"calls": {"accountToken": {"status": 401,
             "answer": {"code": 1, "message": "wrong password 'pass word'\nretry"}}}})",
         CallOutcome::HttpError, "getUserAccessToken", Priority::PRIO_ERROR,
         "http status failed: status=401 reason=Unauthorized host={host} message=wrong password "
         "'***'\\nretry"},
        {R"({"calls": {"accountToken": {"code": 1, "message": "bad user"}}})", CallOutcome::Refused,
         "getUserToken", Priority::PRIO_INFORMATION, "failed: code=1, message=bad user"},
        {R"({"calls": {"accountToken": {"omit": ["data"]}}})", CallOutcome::ExchangeFailed, "getUserToken",
         Priority::PRIO_ERROR, "request failed. exception = "},
        {R"({"calls": {"accountToken": {"omit": ["access_token"]}}})", CallOutcome::ExchangeFailed,
         "getUserToken", Priority::PRIO_ERROR, "request failed. exception = "},
        {R"({"calls": {"accountToken": {"malformedJson": true}}})", CallOutcome::ExchangeFailed,
         "getUserToken", Priority::PRIO_ERROR, "request failed. exception = "},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string userToken = "unchanged";
        const CallOutcome outcome = getUserToken(userToken);
        EXPECT_EQ(userToken, "unchanged") << c.scenario;
        std::string line = atHost(c.line);
        const bool prefix = line.back() == ' ';
        EXPECT_TRUE(outcomeIs(outcome, c.kind, line)) << c.scenario;
        if (!prefix) {
            EXPECT_EQ(outcome.message, line);
        }
        bool found = prefix ? capture->hasPrefix(c.logger, c.priority, line)
                            : capture->has(c.logger, c.priority, line);
        EXPECT_TRUE(found) << c.scenario << "\n" << capture->dump();
    }
}

TEST_F(Authentication, ServiceTokenStoresTokensAndAddresses) {
    // Each address gets its own path, so the target of a later request tells which of them the
    // client used: jobs go to the job address and uploads to the file address.
    simulator.setScenario(R"({"service": {"jobBaseUrl": "{base}/jobs-side", "fileBaseUrl": "{base}/file-side",
                                          "renderBaseUrl": "{base}/render-side"}})");
    ASSERT_TRUE(getServiceToken().succeeded()) << capture->dump();
    EXPECT_TRUE(capture->hasPrefix("getKVXToken", Priority::PRIO_INFORMATION, "success"));
    expectNoSecretLogged();
    const Destinations used = destinations();
    EXPECT_EQ(used.jobTarget, "/jobs-side/kvx/image/v2/jobs");
    EXPECT_EQ(used.uploadTarget, "/file-side/upload?name=d.zip");
}

TEST_F(Authentication, ServiceAddressesThatAreNotHttpsFailTheAnswer) {
    // Nine combinations, each with one bad address while the other two keep the simulator's
    // defaults. The last form has no scheme at all.
    for (const char* member : {"jobBaseUrl", "fileBaseUrl", "renderBaseUrl"}) {
        for (const char* address : {"http://127.0.0.1:1", "ftp://127.0.0.1:1", "127.0.0.1:1"}) {
            simulator.setScenario(std::string(R"({"service": {")") + member + R"(": ")" + address + R"("}})");
            capture->clear();
            // The message has to name the member at fault, so that a bad address can be traced to
            // its place in the answer.
            EXPECT_TRUE(
                outcomeIs(getServiceToken(), CallOutcome::ExchangeFailed,
                          "request failed. exception = ", std::string("the answer's \"") + member + "\" "))
                << address;
            EXPECT_TRUE(
                capture->hasPrefix("getKVXToken", Priority::PRIO_ERROR, "request failed. exception = "))
                << capture->dump();
        }
    }
}

TEST_F(Authentication, ServiceTokenRefusalsAndErrors) {
    struct Case {
        const char* scenario;
        CallOutcome::Kind kind;
        Priority priority;
        const char* line;  // a prefix
    };
    // Codes -1, 1 and 2 have wordings of their own, and 3 stands for the codes that fall back to
    // the general "refused". The last three answers lack a member, are not JSON, or are JSON but
    // not an object.
    const Case cases[] = {
        {R"({"calls": {"serviceToken": {"status": 503, "reason": "Service Unavailable", "answer": ""}}})",
         CallOutcome::HttpError, Priority::PRIO_ERROR,
         "http status failed: status=503 reason=Service Unavailable"},
        {R"({"calls": {"serviceToken": {"code": -1, "message": "m"}}})", CallOutcome::Refused,
         Priority::PRIO_INFORMATION, "an error occurred. code=-1, message=m"},
        {R"({"calls": {"serviceToken": {"code": 1, "message": "m"}}})", CallOutcome::Refused,
         Priority::PRIO_INFORMATION, "no client credential. code=1, message=m"},
        {R"({"calls": {"serviceToken": {"code": 2, "message": "m"}}})", CallOutcome::Refused,
         Priority::PRIO_INFORMATION, "no right granted. code=2, message=m"},
        {R"({"calls": {"serviceToken": {"code": 3, "message": "m"}}})", CallOutcome::Refused,
         Priority::PRIO_INFORMATION, "refused. code=3, message=m"},
        {R"({"calls": {"serviceToken": {"omit": ["message"]}}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "request failed. exception = "},
        {R"({"calls": {"serviceToken": {"answer": "not json"}}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "request failed. exception = "},
        {R"({"calls": {"serviceToken": {"answer": [1, 2]}}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "request failed. exception = "},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        EXPECT_TRUE(outcomeIs(getServiceToken(), c.kind, c.line)) << c.scenario;
        EXPECT_TRUE(capture->hasPrefix("getKVXToken", c.priority, c.line)) << c.scenario << "\n"
                                                                           << capture->dump();
    }
    // Back to normal answers, so that an upload which stays away is due to the client's missing
    // token and not to the scenario. None of the answers above may have left a token behind.
    simulator.setScenario("{}");
    EXPECT_EQ(destinations().uploadTarget, "") << "a refused token leaves the client without access token";
}

// Pins down that members are stored one by one as they are read: a failed answer is not rolled
// back.
TEST_F(Authentication, ServiceTokenMissingAMemberKeepsWhatWasStoredBefore) {
    simulator.setScenario(R"({"service": {"jobBaseUrl": "{base}/jobs-side"},
                              "calls": {"serviceToken": {"omit": ["fileBaseUrl"]}}})");
    EXPECT_EQ(getServiceToken().kind, CallOutcome::ExchangeFailed);
    // Lifts the omission before the follow-up calls; what the client has already stored is not
    // affected by it.
    simulator.setScenario("{}");
    // Token and job address were stored before the missing member; the file address is the
    // installed one.
    const Destinations used = destinations();
    EXPECT_EQ(used.jobTarget, "/jobs-side/kvx/image/v2/jobs");
    // That the upload was sent at all shows the access token was kept, and the path without a
    // prefix is the simulator's base address from the client settings.
    EXPECT_EQ(used.uploadTarget, "/upload?name=d.zip");
}

}  // namespace
}  // namespace vantorel::testing
