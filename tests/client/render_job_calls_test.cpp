#include "ClientTestSupport.h"

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

class RenderJobCalls : public ClientTest {
  protected:
    void SetUp() override { authenticate(); }
};

TEST_F(RenderJobCalls, JobCreationReadsTheIdAsTextAndNumber) {
    simulator.setScenario(R"({"jobIds": [57, "58", 0, -1, "abc"],
                              "calls": {"createJob": [{}, {}, {}, {"message": "quota exceeded"}]}})");
    struct Case {
        bool created;
        const char* jobId;
        Priority priority;
        const char* line;
    };
    const Case cases[] = {
        {true, "57", Priority::PRIO_INFORMATION, "success: jobId = 57"},
        {true, "58", Priority::PRIO_INFORMATION, "success: jobId = 58"},
        {true, "0", Priority::PRIO_INFORMATION, "success: jobId = 0"},
        {false, "-1", Priority::PRIO_INFORMATION, "failed: message = quota exceeded"},
        {false, "abc", Priority::PRIO_ERROR, "request failed. exception = "},
    };
    for (const Case& c : cases) {
        capture->clear();
        std::string jobId;
        EXPECT_EQ(client->postKVXRenderTask("project", jobId), c.created) << c.jobId << capture->dump();
        EXPECT_EQ(jobId, c.jobId);
        EXPECT_TRUE(capture->has("postKVXRenderTask", Priority::PRIO_INFORMATION,
                                 "start postKVXRenderTask request."));
        EXPECT_TRUE(capture->hasPrefix("postKVXRenderTask", c.priority, c.line)) << capture->dump();
    }
    for (const auto& call : simulator.journal("createJob"))
        EXPECT_EQ(call->getObject("body")->getValue<std::string>("name"), "project");
}

TEST_F(RenderJobCalls, JobCreationFailures) {
    simulator.setScenario(R"({"calls": {"createJob": [{"status": 503, "reason": "Service Unavailable"},
                                                      {"omit": ["id"]}, {"malformedJson": true}]}})");
    std::string jobId;
    EXPECT_FALSE(client->postKVXRenderTask("project", jobId));
    EXPECT_TRUE(capture->has("postKVXRenderTask", Priority::PRIO_ERROR,
                             "http status failed: status=503 reason=Service Unavailable"));
    for (int i = 0; i < 2; ++i) {
        capture->clear();
        EXPECT_FALSE(client->postKVXRenderTask("project", jobId));
        EXPECT_TRUE(
            capture->hasPrefix("postKVXRenderTask", Priority::PRIO_ERROR, "request failed. exception = "));
    }
}

TEST_F(RenderJobCalls, ProgressReportsAndTheirFailures) {
    client->putKVXUploadProgress("57", 35);
    EXPECT_TRUE(capture->all().empty()) << capture->dump();
    auto calls = simulator.journal("progress");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<std::string>("target"), "/kvx/image/jobs/57/uploading?percentage=35");
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");

    simulator.setScenario(R"({"calls": {"progress": {"status": 404, "reason": "Not Found"}}})");
    client->putKVXUploadProgress("57", 40);
    EXPECT_TRUE(capture->has("putKVXUploadProgress", Priority::PRIO_ERROR,
                             "http status failed: status=404 reason=Not Found"));
}

TEST_F(RenderJobCalls, TaskSubmissionSendsEverySettingButThePassword) {
    TaskSettings settings{{"projectname", "p"},
                          {"password", "secret text"},
                          {"cameras", R"([{"name":"cam \"1\""}])"},
                          {"camera_ver", "2"},
                          {"fileId", "file-1"}};
    std::string response;
    ASSERT_TRUE(client->putKVXRenderTask("57", "file-1", settings, response)) << capture->dump();
    EXPECT_TRUE(
        capture->has("putKVXRenderTask", Priority::PRIO_INFORMATION, "success: jobId=57, fileId=file-1"));
    auto calls = simulator.journal("submitTask");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");
    Poco::JSON::Object::Ptr body = calls[0]->getObject("body");
    ASSERT_FALSE(body.isNull());
    EXPECT_FALSE(body->has("password"));
    EXPECT_EQ(body->getValue<std::string>("cameras"), settings["cameras"]);
    EXPECT_EQ(body->getValue<std::string>("camera_ver"), "2");
    for (const LoggedLine& line : capture->all()) EXPECT_EQ(line.text.find("secret text"), std::string::npos);
}

TEST_F(RenderJobCalls, TaskAnswerMustStartWithAPositiveNumber) {
    simulator.setScenario(R"({"taskAnswers": ["12345", "{}", "0", "-3", "", "42 and more"]})");
    const bool accepted[] = {true, false, false, false, false, true};
    for (bool expected : accepted) {
        capture->clear();
        std::string response;
        EXPECT_EQ(client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response), expected)
            << response;
        if (!expected) {
            EXPECT_TRUE(capture->all().empty()) << capture->dump();
        }
    }
}

TEST_F(RenderJobCalls, TaskSubmissionFailures) {
    simulator.setScenario(R"({"calls": {"submitTask": {"status": 500, "reason": "Internal Server Error"}}})");
    std::string response = "unchanged";
    EXPECT_FALSE(client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response));
    EXPECT_EQ(response, "unchanged");
    EXPECT_TRUE(capture->has("putKVXRenderTask", Priority::PRIO_ERROR,
                             "http status failed: status=500 reason=Internal Server Error"));

    // Nothing listens at the job address: a network error.
    capture->clear();
    simulator.setScenario(R"({"service": {"jobBaseUrl": "https://localhost:1"}})");
    authenticate();
    EXPECT_FALSE(client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response));
    EXPECT_TRUE(capture->hasPrefix("putKVXRenderTask", Priority::PRIO_ERROR, "request failed. exception = "))
        << capture->dump();
}

TEST_F(RenderJobCalls, IdsFromTheServiceArePercentEncodedInUrls) {
    std::string response;
    client->putKVXRenderTask("job/1 x", "file?2", {{"projectname", "p"}}, response);
    client->putKVXUploadProgress("job/1 x", 5);
    auto submitted = simulator.journal("submitTask");
    auto progress = simulator.journal("progress");
    ASSERT_EQ(submitted.size(), 1u);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(submitted[0]->getValue<std::string>("target"),
              "/kvx/image/v2/jobs/job%2F1%20x/uploaded?fileId=file%3F2");
    EXPECT_EQ(progress[0]->getValue<std::string>("target"),
              "/kvx/image/jobs/job%2F1%20x/uploading?percentage=5");
}

}  // namespace
}  // namespace vantorel::testing
