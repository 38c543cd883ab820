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
        // The callback captures the fixture, and its pairs pile up over all uploads of a test.
        client->setProgressCallback(
            [this](std::uint64_t sent, std::uint64_t total) { calls.emplace_back(sent, total); });
    }

    // The line exactly, or a line starting with it and holding `part` when it ends with " ".
    bool hasLine(Priority priority, const std::string& line, const std::string& part = "") const {
        // The trailing blank is the switch: "KestrovaClient::getPolicy failed: exception = " is
        // matched as a prefix, "token error" as a whole line. The line must not be empty, because
        // back() needs a character, and `part` is ignored for exact lines.
        return line.back() == ' ' ? capture->hasPrefix("uploadSceneToOSS", priority, line, part)
                                  : capture->has("uploadSceneToOSS", priority, line);
    }

    // Pairs of bytes sent and total bytes, in order of arrival.
    Calls calls;
};

TEST_F(ObjectStorageUpload, PostsTheFormUnderAFreshPolicy) {
    const std::string content = patternedBytes(10000);
    TestFile file(content, "package.zip");
    std::string fileId;
    ASSERT_TRUE(client->uploadSceneToOSS(file.path(), "job 1.zip", fileId).succeeded())
        << capture->dump() << simulator.output();
    EXPECT_EQ(fileId, "file-1");

    auto policies = simulator.journal("policy");
    ASSERT_EQ(policies.size(), 1u);
    // The object name travels in the query, so its blank arrives as %20.
    EXPECT_EQ(policies[0]->getValue<std::string>("target"), "/upload/policy?name=job%201.zip");
    auto posts = simulator.journal("bucket");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->getValue<int>("status"), 200) << posts[0]->getValue<std::string>("reason");
    Poco::JSON::Object::Ptr body = posts[0]->getObject("body");
    // Comparing digests lets the journal prove the content without holding the bytes.
    EXPECT_EQ(body->getObject("file")->getValue<std::string>("sha256"), sha256Hex(content));
    EXPECT_EQ(body->getObject("file")->getValue<std::string>("name"), "job 1.zip");

    // Progress is counted over the whole form body, chunk by chunk, up to its length.
    const std::uint64_t formLength = body->getValue<std::uint64_t>("size");
    // The form adds delimiters, headers and fields around the file, so it must be longer than the
    // content alone.
    ASSERT_GT(formLength, content.size());
    // Division rounded up: a form of 11000 bytes would need (11000 + 4095) / 4096 = 3 calls,
    // reporting 4096, 8192 and 11000.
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
        // Only the last chunk reaches the total, so each attempt leaves exactly one "end" event.
        if (sent == total) events.push_back("end " + std::to_string(total));
    });
    TestFile file(patternedBytes(10000));
    std::string fileId;
    for (int attempt = 0; attempt < 2; ++attempt)
        ASSERT_TRUE(client->uploadSceneToOSS(file.path(), "p.zip", fileId).succeeded()) << capture->dump();
    ASSERT_EQ(events.size(), 4u);
    // "start " is six characters long, so what remains is the number. Both attempts must announce
    // the same total, as file and name are the same.
    const std::string total = events[0].substr(6);
    EXPECT_EQ(events,
              (std::vector<std::string>{"start " + total, "end " + total, "start " + total, "end " + total}));
}

TEST_F(ObjectStorageUpload, PolicyAnswerJustInsideItsTimeOutAndBucketsThatAreNotHttps) {
    TestFile file(patternedBytes(5000));
    std::string fileId;
    // Two thirds of the 300 ms limit: a TLS layer that stopped waiting twice must not halve it.
    simulator.setScenario(R"({"calls": {"policy": {"delayMs": 200}}})");
    EXPECT_TRUE(client->uploadSceneToOSS(file.path(), "p.zip", fileId).succeeded()) << capture->dump();

    // The policy call itself succeeds here; the client must turn down the destination it names.
    simulator.setScenario(R"({"policy": {"host": "http://127.0.0.1:1/bucket"}})");
    capture->clear();
    EXPECT_TRUE(outcomeIs(client->uploadSceneToOSS(file.path(), "p.zip", fileId), CallOutcome::ExchangeFailed,
                          "KestrovaClient::getPolicy failed: exception = ",
                          "the answer's \"host\" is not an https:// address"));
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "KestrovaClient::getPolicy failed: exception = "))
        << capture->dump();
    // The one post belongs to the first upload; the second stopped before sending the file
    // anywhere.
    EXPECT_EQ(simulator.journal("bucket").size(), 1u);
}

TEST_F(ObjectStorageUpload, LargerFileArrivesByteExact) {
    // The extra 17 bytes keep the content from being a multiple of the 4096-byte chunk.
    const std::string content = patternedBytes(3 * 1024 * 1024 + 17);
    TestFile file(content);
    std::string fileId;
    ASSERT_TRUE(client->uploadSceneToOSS(file.path(), "large.zip", fileId).succeeded()) << capture->dump();
    auto posts = simulator.journal("bucket");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->getObject("body")->getObject("file")->getValue<std::string>("sha256"),
              sha256Hex(content));
    EXPECT_EQ(calls.back().first, calls.back().second);
}

TEST_F(ObjectStorageUpload, PolicyFailures) {
    struct Case {
        const char* scenario;
        CallOutcome::Kind kind;
        Priority priority;
        const char* line;  // a prefix when it ends with " "
        // Non-empty: after the prefix, the line names the simulator ("localhost:<port>") followed by this.
        const char* part;
    };
    const Case cases[] = {
        {R"({"calls": {"policy": {"status": 500, "reason": "Internal Server Error", "answer": ""}}})",
         CallOutcome::HttpError, Priority::PRIO_ERROR,
         "get policy failed: http status error: status=500 reason=Internal Server Error host={host}", ""},
        {R"({"calls": {"policy": {"status": 503, "answer": {"code": "busy", "message": "MAINTENANCE-UNTIL-18h"}}}})",
         CallOutcome::HttpError, Priority::PRIO_ERROR,
         "get policy failed: http status error: status=503 reason=Service Unavailable host={host} "
         "message=MAINTENANCE-UNTIL-18h",
         ""},
        {R"({"calls": {"policy": {"code": "authentication.failed", "message": "m"}}})",
         CallOutcome::AuthenticationRefused, Priority::PRIO_ERROR, "authentication.failed", ""},
        {R"({"calls": {"policy": {"code": "file.type.not.support", "message": "m"}}})",
         CallOutcome::FileTypeRefused, Priority::PRIO_ERROR, "file.type.not.support,message=m", ""},
        {R"({"calls": {"policy": {"code": "quota.exceeded", "message": "no space"}}})", CallOutcome::Refused,
         Priority::PRIO_ERROR, "quota.exceeded,message=no space", ""},
        {R"({"calls": {"policy": {"malformedJson": true}}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "KestrovaClient::getPolicy failed: exception = ", ""},
        {R"({"calls": {"policy": {"delayMs": 1500}}})", CallOutcome::ExchangeFailed, Priority::PRIO_ERROR,
         "KestrovaClient::getPolicy failed: exception = ", " did not answer in time (no data for 300 ms)"},
        // Without "data" the policy is empty and the form upload fails for lack of a destination.
        {R"({"calls": {"policy": {"omit": ["data"]}}})", CallOutcome::ExchangeFailed, Priority::PRIO_ERROR,
         "KestrovaClient::uploadSceneByPolicy failed: exception = ", ""},
    };
    TestFile file(patternedBytes(5000));
    const std::string peer = "localhost:" + std::to_string(simulator.port());
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string fileId = "unchanged";
        const CallOutcome outcome = client->uploadSceneToOSS(file.path(), "p.zip", fileId);
        const std::string part = *c.part ? peer + c.part : "";
        EXPECT_TRUE(outcomeIs(outcome, c.kind, atHost(c.line), part)) << c.scenario << "\n"
                                                                      << capture->dump();
        EXPECT_EQ(fileId, "unchanged");
        EXPECT_TRUE(hasLine(c.priority, atHost(c.line), part)) << c.scenario << "\n" << capture->dump();
    }
    EXPECT_TRUE(hasLine(Priority::PRIO_INFORMATION, "start upload file " + file.path() + " to destination "));
    EXPECT_TRUE(simulator.journal("bucket").empty());
}

TEST_F(ObjectStorageUpload, FormUploadFailures) {
    struct Case {
        const char* scenario;
        CallOutcome::Kind kind;
        const char* line;
        // Non-empty: after the prefix, the line names the simulator ("localhost:<port>") followed by this.
        const char* part;
    };
    const Case cases[] = {
        {R"({"calls": {"bucket": {"status": 500, "reason": "Internal Server Error", "answer": ""}}})",
         CallOutcome::HttpError, "http status failed: status=500 reason=Internal Server Error host={host}",
         ""},
        {R"({"calls": {"bucket": {"code": "authentication.failed", "message": "m"}}})",
         CallOutcome::AuthenticationRefused, "authentication.failed: message=m", ""},
        {R"({"calls": {"bucket": {"code": "file.type.not.support", "message": "m"}}})",
         CallOutcome::FileTypeRefused, "file.type.not.support,message=m", ""},
        {R"({"calls": {"bucket": {"code": "quota.exceeded", "message": "no space"}}})", CallOutcome::Refused,
         "quota.exceeded,message=no space", ""},
        {R"({"calls": {"bucket": {"omit": ["data"]}}})", CallOutcome::ExchangeFailed,
         "KestrovaClient::uploadSceneByPolicy failed: exception = ", ""},
        {R"({"uploads": {"resetFirst": 1, "resetAfterBytes": 65536}})", CallOutcome::ExchangeFailed,
         "KestrovaClient::uploadSceneByPolicy failed: exception = ", " "},
    };
    TestFile file(patternedBytes(300000));
    const std::string peer = "localhost:" + std::to_string(simulator.port());
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string fileId = "unchanged";
        const std::string part = *c.part ? peer + c.part : "";
        EXPECT_TRUE(
            outcomeIs(client->uploadSceneToOSS(file.path(), "p.zip", fileId), c.kind, atHost(c.line), part))
            << c.scenario << "\n"
            << capture->dump();
        EXPECT_EQ(fileId, "unchanged");
        EXPECT_TRUE(hasLine(Poco::Message::PRIO_ERROR, atHost(c.line), part)) << c.scenario << "\n"
                                                                              << capture->dump();
    }
    bool resetSeen = false;
    for (const auto& record : simulator.journal("bucket"))
        resetSeen = resetSeen || record->optValue<std::string>("outcome", "") == "reset";
    EXPECT_TRUE(resetSeen);
}

TEST_F(ObjectStorageUpload, ChecksBeforeAnyRequest) {
    TestFile file("x");
    std::string fileId;
    const std::string missingLine = "file no exists " + file.path() + ".missing";
    EXPECT_TRUE(outcomeIs(client->uploadSceneToOSS(file.path() + ".missing", "p.zip", fileId),
                          CallOutcome::FileMissing, missingLine));
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, missingLine));
    // A folder passes the existence check but can't be read as a file, which separates
    // FileUnreadable from FileMissing.
    const std::string unreadableLine = "file can't open " + file.folder.path();
    EXPECT_TRUE(outcomeIs(client->uploadSceneToOSS(file.folder.path(), "p.zip", fileId),
                          CallOutcome::FileUnreadable, unreadableLine));
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, unreadableLine));

    // This client never authenticated. The file is a good one, so only the missing token can stop
    // the upload.
    KestrovaClient fresh(clientSettingsFor(simulator));
    EXPECT_TRUE(outcomeIs(fresh.uploadSceneToOSS(file.path(), "p.zip", fileId), CallOutcome::NoAccessToken,
                          "token error"));
    EXPECT_TRUE(hasLine(Priority::PRIO_ERROR, "token error"));

    // A policy that failed is handed back as it is, without a line or a request.
    KestrovaClient::UploadPolicy unreadable;
    unreadable.outcome = CallOutcome::failure(CallOutcome::FileUnreadable, "file can't open x");
    // Drops the lines of the earlier checks, so that an empty capture below proves this call
    // logged nothing.
    capture->clear();
    const CallOutcome outcome = client->uploadSceneByPolicy(unreadable, fileId);
    EXPECT_EQ(outcome.kind, CallOutcome::FileUnreadable);
    EXPECT_EQ(outcome.message, "file can't open x");
    EXPECT_TRUE(capture->all().empty());
    // Holds for the whole test: neither the file checks nor the token check let a policy request
    // out.
    EXPECT_TRUE(simulator.journal("policy").empty());
}

}  // namespace
}  // namespace vantorel::testing
