#include "ClientTestSupport.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;
using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class DirectUpload : public ClientTest {
  protected:
    void SetUp() override {
        authenticate();
        client->setProgressCallback(
            [this](std::uint64_t sent, std::uint64_t total) { calls.emplace_back(sent, total); });
    }

    Calls calls;
};

TEST_F(DirectUpload, SendsTheFileByteExactWithProgressAfterEveryChunk) {
    TestFile file(patternedBytes(10000), "job 1\xC3\xA9.zip");
    std::string fileId;
    ASSERT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::Success) << capture->dump();
    EXPECT_EQ(fileId, "file-1");
    EXPECT_EQ(calls, (Calls{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
    EXPECT_TRUE(
        capture->has("uploadScene", Priority::PRIO_INFORMATION, "start upload file " + file.path() + ":"));
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_INFORMATION, "success: fileId=file-1"));

    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getValue<int>("status"), 200) << uploads[0]->getValue<std::string>("reason");
    EXPECT_EQ(uploads[0]->getValue<std::string>("target"), "/upload?name=job%201%C3%A9.zip");
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"),
              sha256Hex(patternedBytes(10000)));
    expectNoSecretLogged();
}

TEST_F(DirectUpload, LargerFileArrivesByteExact) {
    const std::string content = patternedBytes(3 * 1024 * 1024 + 17);
    TestFile file(content);
    std::string fileId;
    ASSERT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::Success) << capture->dump();
    ASSERT_EQ(calls.size(), (content.size() + 4095) / 4096);
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i].first, (i + 1) * 4096);
    EXPECT_EQ(calls.back().first, content.size());
    EXPECT_EQ(calls.back().second, content.size());
    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), sha256Hex(content));
}

TEST_F(DirectUpload, EmptyFileIsSentWithoutProgressCalls) {
    TestFile file("");
    std::string fileId;
    EXPECT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::Success) << capture->dump();
    EXPECT_TRUE(calls.empty());
    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("headers")->getValue<std::string>("Content-Length"), "0");
}

TEST_F(DirectUpload, FileChecksComeBeforeAnyRequest) {
    TestFile file("x");
    std::string fileId = "unchanged";
    EXPECT_EQ(client->uploadScene(file.path() + ".missing", fileId), KestrovaClient::FileNotExists);
    EXPECT_TRUE(
        capture->has("uploadScene", Priority::PRIO_ERROR, "file " + file.path() + ".missing no exists"));
    EXPECT_EQ(client->uploadScene(file.folder.path(), fileId), KestrovaClient::FileCannotOpen);
    EXPECT_TRUE(
        capture->has("uploadScene", Priority::PRIO_ERROR, "file " + file.folder.path() + " can't open"));

    KestrovaClient fresh(installFor(simulator));
    EXPECT_EQ(fresh.uploadScene(file.path(), fileId), KestrovaClient::TokenError);
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_ERROR, "token error"));
    EXPECT_EQ(fileId, "unchanged");
    EXPECT_TRUE(simulator.journal("upload").empty());
}

TEST_F(DirectUpload, AnswerAndTransferFailures) {
    struct Case {
        const char* scenario;
        KestrovaClient::Status status;
        Priority priority;
        const char* line;  // a prefix when it ends with "= "
    };
    const Case cases[] = {
        {R"({"calls": {"upload": {"status": 500, "reason": "Internal Server Error"}}})",
         KestrovaClient::HttpStatusError, Priority::PRIO_ERROR,
         "http status failed: status=500 reason=Internal Server Error"},
        {R"({"calls": {"upload": {"code": "authentication.failed", "message": "m"}}})",
         KestrovaClient::AuthenticationFailed, Priority::PRIO_ERROR, "authentication.failed: message=m"},
        {R"({"calls": {"upload": {"code": "file.type.not.support", "message": "m"}}})",
         KestrovaClient::FileTypeNotSupported, Priority::PRIO_ERROR, "file.type.not.support,message=m"},
        {R"({"calls": {"upload": {"code": "quota.exceeded", "message": "no space"}}})",
         KestrovaClient::OtherError, Priority::PRIO_ERROR, "quota.exceeded,message=no space"},
        {R"({"calls": {"upload": {"code": "authentication.failed", "omit": ["message"]}}})",
         KestrovaClient::RequestException, Priority::PRIO_ERROR, "failed: exception = "},
        {R"({"calls": {"upload": {"omit": ["data"]}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "failed: exception = "},
        {R"({"calls": {"upload": {"malformedJson": true}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "failed: exception = "},
        {R"({"calls": {"upload": {"delayMs": 4500}}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "failed: exception = "},
        // Just inside the 3 s limit: a TLS layer that stopped waiting twice must not halve it.
        {R"({"calls": {"upload": {"delayMs": 2400}}})", KestrovaClient::Success, Priority::PRIO_INFORMATION,
         "success: fileId=file-"},
        {R"({"uploads": {"resetFirst": 1, "resetAfterBytes": 65536}})", KestrovaClient::RequestException,
         Priority::PRIO_ERROR, "failed: exception = "},
    };
    TestFile file(patternedBytes(300000));
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        std::string fileId = "unchanged";
        EXPECT_EQ(client->uploadScene(file.path(), fileId), c.status) << c.scenario << "\n"
                                                                      << capture->dump();
        if (c.status != KestrovaClient::Success) EXPECT_EQ(fileId, "unchanged");
        std::string line = c.line;
        bool found = line.back() == ' ' || line.back() == '-'
                         ? capture->hasPrefix("uploadScene", c.priority, line)
                         : capture->has("uploadScene", c.priority, line);
        EXPECT_TRUE(found) << c.scenario << "\n" << capture->dump();
    }
    bool resetSeen = false;
    for (const auto& record : simulator.journal("upload"))
        resetSeen = resetSeen || record->optValue<std::string>("outcome", "") == "reset";
    EXPECT_TRUE(resetSeen);
}

TEST_F(DirectUpload, ProgressCallableErrorsEndTheAttemptWithRequestException) {
    TestFile file(patternedBytes(10000));
    client->setProgressCallback(
        [](std::uint64_t, std::uint64_t) { throw Poco::IllegalStateException("stop"); });
    std::string fileId;
    EXPECT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::RequestException);
    EXPECT_EQ(client->uploadSceneToOSS(file.path(), fileId), KestrovaClient::RequestException);
    EXPECT_TRUE(fileId.empty());
}

TEST_F(DirectUpload, InterruptStopsTheTransferAndEveryLaterExchange) {
    TestFile file(patternedBytes(300000));
    // From inside the transfer: the connection is shut down under the next write.
    client->setProgressCallback([this](std::uint64_t sent, std::uint64_t) {
        if (sent == 4096) client->interrupt();
    });
    std::string fileId;
    EXPECT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::RequestException) << capture->dump();
    EXPECT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::RequestException);
    EXPECT_FALSE(client->postKVXRenderTask("p", fileId));
    // At most the interrupted upload reached the service, and never whole.
    EXPECT_TRUE(simulator.journal("createJob").empty());
    const auto uploads = simulator.journal("upload");
    ASSERT_LE(uploads.size(), 1u);
    for (const auto& upload : uploads) EXPECT_NE(upload->getValue<int>("status"), 200);
}

TEST_F(DirectUpload, InterruptFromAnotherThreadEndsTheWaitForTheAnswer) {
    // The answer would come inside the time-out, so only the interruption can fail the upload; the
    // progress reports made during the transfer must not make the upload's connection unstoppable.
    simulator.setScenario(R"({"calls": {"upload": {"delayMs": 2500}}})");
    TestFile file(patternedBytes(5000));
    std::thread interrupter;
    client->setProgressCallback([this, &interrupter](std::uint64_t sent, std::uint64_t total) {
        // A report made from inside the upload, on a connection of its own, as the program does.
        client->putKVXUploadProgress("57", static_cast<int>(sent * 100 / total));
        if (sent != total) return;
        interrupter = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client->interrupt();
        });
    });
    std::string fileId;
    EXPECT_EQ(client->uploadScene(file.path(), fileId), KestrovaClient::RequestException) << capture->dump();
    interrupter.join();
    EXPECT_TRUE(fileId.empty());
}

}  // namespace
}  // namespace vantorel::testing
