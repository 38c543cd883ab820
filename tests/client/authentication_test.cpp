#include "ClientTestSupport.h"

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

class Authentication : public ClientTest {
  protected:
    bool getUserToken(std::string& userToken, const std::string& key = std::string(32, 'k'),
                      const std::string& secret = std::string(32, 's')) {
        return client->getUserAccessToken(url("/v3/api/oauth2/token"), "a b\xC3\xA9", "pass word", key,
                                          secret, userToken);
    }
    bool getServiceToken() {
        return client->getKVXToken(url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token"),
                                   "sim-user-token");
    }
};

TEST_F(Authentication, UserTokenFromTheAccountService) {
    simulator.setScenario(R"({"account": {"username": "a b\u00e9", "password": "pass word",
        "appKey": "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", "appSecret": "ssssssssssssssssssssssssssssssss"}})");
    std::string userToken;
    ASSERT_TRUE(getUserToken(userToken)) << capture->dump() << simulator.output();
    EXPECT_EQ(userToken, "sim-user-token");
    auto calls = simulator.journal("accountToken");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");
    EXPECT_TRUE(capture->hasPrefix("getUserToken", Priority::PRIO_INFORMATION, "success"));
    expectNoSecretLogged();

    // Without an application key the request carries no credential and is still sent.
    EXPECT_FALSE(client->getUserAccessToken(url("/v3/api/oauth2/token"), "a b\xC3\xA9", "pass word", "",
                                            std::string(32, 's'), userToken));
    calls = simulator.journal("accountToken");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1]->getObject("headers")->has("authorization"));
    EXPECT_TRUE(capture->has("getUserToken", Priority::PRIO_INFORMATION,
                             "failed: code=1002, message=invalid client credential"));
}

TEST_F(Authentication, UserTokenFailures) {
    struct Case {
        const char* scenario;
        const char* logger;
        Priority priority;
        const char* line;  // exact, or a prefix when it ends with "= "
    };
    const Case cases[] = {
        {R"({"calls": {"accountToken": {"status": 503, "reason": "Service Unavailable"}}})",
         "getUserAccessToken", Priority::PRIO_ERROR,
         "http status failed: status=503 reason=Service Unavailable"},
        {R"({"calls": {"accountToken": {"code": 1, "message": "bad user"}}})", "getUserToken",
         Priority::PRIO_INFORMATION, "failed: code=1, message=bad user"},
        {R"({"calls": {"accountToken": {"omit": ["data"]}}})", "getUserToken", Priority::PRIO_ERROR,
         "request failed. exception = "},
        {R"({"calls": {"accountToken": {"omit": ["access_token"]}}})", "getUserToken", Priority::PRIO_ERROR,
         "request failed. exception = "},
        {R"({"calls": {"accountToken": {"malformedJson": true}}})", "getUserToken", Priority::PRIO_ERROR,
         "request failed. exception = "},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string userToken = "unchanged";
        EXPECT_FALSE(getUserToken(userToken)) << c.scenario;
        EXPECT_EQ(userToken, "unchanged") << c.scenario;
        std::string line = c.line;
        bool found = line.back() == ' ' ? capture->hasPrefix(c.logger, c.priority, line)
                                        : capture->has(c.logger, c.priority, line);
        EXPECT_TRUE(found) << c.scenario << "\n" << capture->dump();
    }
}

TEST_F(Authentication, ServiceTokenStoresTokensAndAddresses) {
    simulator.setScenario(R"({"service": {"jobBaseUrl": "{base}/jobs-side", "fileBaseUrl": "{base}/file-side",
                                          "renderBaseUrl": "{base}/render-side"}})");
    ASSERT_TRUE(getServiceToken()) << capture->dump();
    EXPECT_TRUE(client->hasAccessToken());
    EXPECT_EQ(client->jobServiceAddress(), url("/jobs-side"));
    EXPECT_EQ(client->fileServiceAddress(), url("/file-side"));
    EXPECT_EQ(client->renderServiceAddress(), url("/render-side"));
    EXPECT_TRUE(capture->hasPrefix("getKVXToken", Priority::PRIO_INFORMATION, "success"));
    expectNoSecretLogged();
}

TEST_F(Authentication, ServiceTokenRefusalsAndErrors) {
    struct Case {
        const char* scenario;
        Priority priority;
        const char* line;  // empty: no line at all
    };
    const Case cases[] = {
        {R"({"calls": {"serviceToken": {"status": 503, "reason": "Service Unavailable"}}})",
         Priority::PRIO_ERROR, "http status failed: status=503 reason=Service Unavailable"},
        {R"({"calls": {"serviceToken": {"code": -1, "message": "m"}}})", Priority::PRIO_INFORMATION,
         "an error occurred. code=-1, message=m"},
        {R"({"calls": {"serviceToken": {"code": 1, "message": "m"}}})", Priority::PRIO_INFORMATION,
         "no client credential. code=1, message=m"},
        {R"({"calls": {"serviceToken": {"code": 2, "message": "m"}}})", Priority::PRIO_INFORMATION,
         "no right granted. code=2, message=m"},
        {R"({"calls": {"serviceToken": {"code": 3, "message": "m"}}})", Priority::PRIO_INFORMATION, ""},
        {R"({"calls": {"serviceToken": {"omit": ["message"]}}})", Priority::PRIO_ERROR,
         "request failed. exception = "},
        {R"({"calls": {"serviceToken": {"answer": "not json"}}})", Priority::PRIO_ERROR,
         "request failed. exception = "},
        {R"({"calls": {"serviceToken": {"answer": [1, 2]}}})", Priority::PRIO_ERROR,
         "request failed. exception = "},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        EXPECT_FALSE(getServiceToken()) << c.scenario;
        EXPECT_FALSE(client->hasAccessToken()) << c.scenario;
        if (*c.line == '\0')
            EXPECT_TRUE(capture->all().empty()) << capture->dump();
        else
            EXPECT_TRUE(capture->hasPrefix("getKVXToken", c.priority, c.line)) << c.scenario << "\n"
                                                                               << capture->dump();
    }
}

TEST_F(Authentication, ServiceTokenMissingAMemberKeepsWhatWasStoredBefore) {
    const std::string installedFileAddress = client->fileServiceAddress();
    simulator.setScenario(R"({"service": {"jobBaseUrl": "{base}/jobs-side"},
                              "calls": {"serviceToken": {"omit": ["fileBaseUrl"]}}})");
    EXPECT_FALSE(getServiceToken());
    EXPECT_TRUE(client->hasAccessToken());
    EXPECT_EQ(client->jobServiceAddress(), url("/jobs-side"));
    EXPECT_EQ(client->fileServiceAddress(), installedFileAddress);
}

}  // namespace
}  // namespace vantorel::testing
