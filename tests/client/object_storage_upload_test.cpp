#include "ClientTestSupport.h"

#include <utility>

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;
using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class ObjectStorageUpload : public ClientTest {
  protected:
    void SetUp() override {
        authenticate();
        client->setProgressCallback(
            [this](std::uint64_t sent, std::uint64_t total) { calls.emplace_back(sent, total); });
    }

    bool hasLine(Priority priority, const std::string& line) const {
        return line.back() == ' ' ? capture->hasPrefix("uploadSceneToOSS", priority, line)
                                  : capture->has("uploadSceneToOSS", priority, line);
    }

    Calls calls;
};

TEST_F(ObjectStorageUpload, PostsTheFormUnderAFreshPolicy) {
    const std::string content = patternedBytes(10000);
    TestFile file(content, "job 1.zip");
    std::string fileId;
    ASSERT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::Success)
        << capture->dump() << simulator.output();
    EXPECT_EQ(fileId, "file-1");

    auto policies = simulator.journal("policy");
    ASSERT_EQ(policies.size(), 1u);
    EXPECT_EQ(policies[0]->getValue<std::string>("target"), "/upload/policy?name=job%201.zip");
    auto posts = simulator.journal("bucket");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->getValue<int>("status"), 200) << posts[0]->getValue<std::string>("reason");
    Poco::JSON::Object::Ptr body = posts[0]->getObject("body");
    EXPECT_EQ(body->getObject("file")->getValue<std::string>("sha256"), sha256Hex(content));
    EXPECT_EQ(body->getObject("file")->getValue<std::string>("name"), "job 1.zip");

    // Progress is counted over the whole form body, chunk by chunk, up to its length.
    const std::uint64_t formLength = body->getValue<std::uint64_t>("size");
    ASSERT_GT(formLength, content.size());
    ASSERT_EQ(calls.size(), (formLength + 4095) / 4096);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, formLength);
        EXPECT_EQ(calls[i].first, std::min<std::uint64_t>((i + 1) * 4096, formLength));
    }
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION, "get policy authorization request"));
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION, "get policy success: accessId=SIMACCESSID0001"));
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION,
                        "start upload file " + file.path() + " to destination " + url("/bucket")));
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION, "success: fileId=file-1"));
    expectNoSecretLogged();
}

TEST_F(ObjectStorageUpload, EachAttemptAnnouncesItsTotalBeforeTheFirstChunk) {
    std::vector<std::string> events;
    client->setTransferStartCallback(
        [&](std::uint64_t total) { events.push_back("start " + std::to_string(total)); });
    client->setProgressCallback([&](std::uint64_t sent, std::uint64_t total) {
        if (sent == total) events.push_back("end " + std::to_string(total));
    });
    TestFile file(patternedBytes(10000));
    std::string fileId;
    for (int attempt = 0; attempt < 2; ++attempt)
        ASSERT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::Success) << capture->dump();
    ASSERT_EQ(events.size(), 4u);
    const std::string total = events[0].substr(6);
    EXPECT_EQ(events,
              (std::vector<std::string>{"start " + total, "end " + total, "start " + total, "end " + total}));
}

TEST_F(ObjectStorageUpload, PolicyAnswerJustInsideItsTimeOutAndBucketsThatAreNotHttps) {
    TestFile file(patternedBytes(5000));
    std::string fileId;
    // Two thirds of the 300 ms limit: a TLS layer that stopped waiting twice must not halve it.
    simulator.setScenario(R"({"calls": {"policy": {"delayMs": 200}}})");
    EXPECT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::Success) << capture->dump();

    simulator.setScenario(R"({"policy": {"host": "http://127.0.0.1:1/bucket"}})");
    capture->clear();
    EXPECT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::RequestException);
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "KestrovaClient::getPolicy failed: exception = "))
        << capture->dump();
    EXPECT_EQ(simulator.journal("bucket").size(), 1u);
}

TEST_F(ObjectStorageUpload, LargerFileArrivesByteExact) {
    const std::string content = patternedBytes(3 * 1024 * 1024 + 17);
    TestFile file(content);
    std::string fileId;
    ASSERT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::Success) << capture->dump();
    auto posts = simulator.journal("bucket");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->getObject("body")->getObject("file")->getValue<std::string>("sha256"),
              sha256Hex(content));
    EXPECT_EQ(calls.back().first, calls.back().second);
}

TEST_F(ObjectStorageUpload, PolicyFailures) {
    struct Case {
        const char* scenario;
        KestrovaClient::Status status;
        Priority priority;
        const char* line;
    };
    const Case cases[] = {
        {R"({"calls": {"policy": {"status": 500, "reason": "Internal Server Error"}}})",
         KestrovaClient::HttpStatusError, Priority::PRIO_ERROR,
         "get policy failed: http status error: status=500 reason=Internal Server Error"},
        {R"({"calls": {"policy": {"code": "authentication.failed", "message": "m"}}})",
         KestrovaClient::AuthenticationFailed, Priority::PRIO_ERROR, "authentication.failed"},
        {R"({"calls": {"policy": {"code": "file.type.not.support", "message": "m"}}})",
         KestrovaClient::FileTypeNotSupported, Priority::PRIO_ERROR, "file.type.not.support,message=m"},
        {R"({"calls": {"policy": {"code": "quota.exceeded", "message": "no space"}}})",
         KestrovaClient::OtherError, Priority::PRIO_ERROR, "quota.exceeded,message=no space"},
        {R"({"calls": {"policy": {"malformedJson": true}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "KestrovaClient::getPolicy failed: exception = "},
        {R"({"calls": {"policy": {"delayMs": 1500}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "KestrovaClient::getPolicy failed: exception = "},
        // Without "data" the policy is empty and the form upload fails for lack of a destination.
        {R"({"calls": {"policy": {"omit": ["data"]}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "KestrovaClient::uploadSceneByPolicy failed: exception = "},
    };
    TestFile file(patternedBytes(5000));
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string fileId = "unchanged";
        EXPECT_EQ(client->uploadSceneToOSS(file.path(), fileId), c.status) << c.scenario << "\n"
                                                                           << capture->dump();
        EXPECT_EQ(fileId, "unchanged");
        EXPECT_TRUE(hasLine(c.priority, c.line)) << c.scenario << "\n" << capture->dump();
    }
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION, "start upload file " + file.path() + " to destination "));
    EXPECT_TRUE(simulator.journal("bucket").empty());
}

TEST_F(ObjectStorageUpload, FormUploadFailures) {
    struct Case {
        const char* scenario;
        KestrovaClient::Status status;
        const char* line;
    };
    const Case cases[] = {
        {R"({"calls": {"bucket": {"status": 500, "reason": "Internal Server Error"}}})",
         KestrovaClient::HttpStatusError, "http status failed: status=500 reason=Internal Server Error"},
        {R"({"calls": {"bucket": {"code": "authentication.failed", "message": "m"}}})",
         KestrovaClient::AuthenticationFailed, "authentication.failed: message=m"},
        {R"({"calls": {"bucket": {"code": "file.type.not.support", "message": "m"}}})",
         KestrovaClient::FileTypeNotSupported, "file.type.not.support,message=m"},
        {R"({"calls": {"bucket": {"code": "quota.exceeded", "message": "no space"}}})",
         KestrovaClient::OtherError, "quota.exceeded,message=no space"},
        {R"({"calls": {"bucket": {"omit": ["data"]}}})", KestrovaClient::RequestException,
         "KestrovaClient::uploadSceneByPolicy failed: exception = "},
        {R"({"uploads": {"resetFirst": 1, "resetAfterBytes": 65536}})", KestrovaClient::RequestException,
         "KestrovaClient::uploadSceneByPolicy failed: exception = "},
    };
    TestFile file(patternedBytes(300000));
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string fileId = "unchanged";
        EXPECT_EQ(client->uploadSceneToOSS(file.path(), fileId), c.status) << c.scenario << "\n"
                                                                           << capture->dump();
        EXPECT_EQ(fileId, "unchanged");
        EXPECT_TRUE(hasLine(Poco::Message::PRIO_ERROR, c.line)) << c.scenario << "\n" << capture->dump();
    }
    bool resetSeen = false;
    for (const auto& record : simulator.journal("bucket"))
        resetSeen = resetSeen || record->optValue<std::string>("outcome", "") == "reset";
    EXPECT_TRUE(resetSeen);
}

TEST_F(ObjectStorageUpload, ChecksBeforeAnyRequest) {
    TestFile file("x");
    std::string fileId;
    EXPECT_EQ(client->uploadSceneToOSS(file.path() + ".missing", fileId), KestrovaClient::FileNotExists);
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "file no exists " + file.path() + ".missing"));
    EXPECT_EQ(client->uploadSceneToOSS(file.folder.path(), fileId), KestrovaClient::FileCannotOpen);
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "file can't open " + file.folder.path()));

    KestrovaClient fresh(installFor(simulator));
    EXPECT_EQ(fresh.uploadSceneToOSS(file.path(), fileId), KestrovaClient::TokenError);
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "token error"));

    KestrovaClient::UploadPolicy unreadable;
    unreadable.status = KestrovaClient::FileCannotOpen;
    capture->clear();
    EXPECT_EQ(client->uploadSceneByPolicy(unreadable, fileId), KestrovaClient::FileCannotOpen);
    EXPECT_TRUE(capture->all().empty());
    EXPECT_TRUE(simulator.journal("policy").empty());
}

}  // namespace
}  // namespace vantorel::testing
