/*
 * Runs the client's render job calls (creating a job, reporting upload progress, submitting the
 * task) against the simulator and checks three views of each exchange. A test first scripts the
 * service with setScenario, then makes the call, then compares the returned CallOutcome, the lines
 * held in capture and, where the request itself matters, the simulator's journal. Scripted lists
 * are used up one entry per call, so the rows of a case table must stay in the order of the
 * scenario they belong to. Loops that look at the log clear capture first, so that a line from an
 * earlier row cannot satisfy a later check.
 */
#include "ClientTestSupport.h"

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

// Each test starts already authenticated, because the job calls come after the login in the
// client's sequence; a test that changes what the login hands out has to authenticate again.
class RenderJobCalls : public ClientTest {
  protected:
    void SetUp() override { authenticate(); }
};

TEST_F(RenderJobCalls, JobCreationReadsTheIdAsTextAndNumber) {
    // Five ids but four call rules: the fourth call gets id -1 together with a message, and the
    // fifth runs without a rule, so "abc" alone makes it fail.
    simulator.setScenario(R"({"jobIds": [57, "58", 0, -1, "abc"],
                              "calls": {"createJob": [{}, {}, {}, {"message": "quota exceeded"}]}})");
    struct Case {
        CallOutcome::Kind kind;
        const char* jobId;
        Priority priority;
        const char* line;
    };
    // Zero counts as a valid id while -1 is a refusal, and a refusal is still logged as
    // information. Text that is no number is an error of the exchange instead. The last line stops
    // before the host, since the rest of the message is not compared.
    const Case cases[] = {
        {CallOutcome::Success, "57", Priority::PRIO_INFORMATION, "success: jobId = 57"},
        {CallOutcome::Success, "58", Priority::PRIO_INFORMATION, "success: jobId = 58"},
        {CallOutcome::Success, "0", Priority::PRIO_INFORMATION, "success: jobId = 0"},
        {CallOutcome::Refused, "-1", Priority::PRIO_INFORMATION, "failed: message = quota exceeded"},
        {CallOutcome::ExchangeFailed, "abc", Priority::PRIO_ERROR,
         "request failed. exception = the answer from "},
    };
    for (const Case& c : cases) {
        capture->clear();
        std::string jobId;
        const CallOutcome outcome = client->postKVXRenderTask("project", jobId);
        if (c.kind == CallOutcome::Success)
            EXPECT_TRUE(outcome.succeeded()) << c.jobId << capture->dump();
        else
            EXPECT_TRUE(outcomeIs(outcome, c.kind, c.line)) << c.jobId;
        // The id is handed out as the service gave it even when the call fails, so a caller has to
        // look at the outcome and not at whether jobId was filled.
        EXPECT_EQ(jobId, c.jobId);
        EXPECT_TRUE(capture->has("postKVXRenderTask", Priority::PRIO_INFORMATION,
                                 "start postKVXRenderTask request."));
        EXPECT_TRUE(capture->hasPrefix("postKVXRenderTask", c.priority, c.line)) << capture->dump();
    }
    // The journal keeps the parsed request bodies, which shows that the first argument travels as
    // the JSON member "name", also in the calls that ended as failures.
    for (const auto& call : simulator.journal("createJob"))
        EXPECT_EQ(call->getObject("body")->getValue<std::string>("name"), "project");
}

TEST_F(RenderJobCalls, JobCreationFailures) {
    simulator.setScenario(
        R"({"calls": {"createJob": [{"status": 503, "reason": "Service Unavailable", "answer": ""},
                                                      {"omit": ["id"]}, {"malformedJson": true}]}})");
    std::string jobId;
    const CallOutcome outcome = client->postKVXRenderTask("project", jobId);
    // The expected text ends before the host part that the real message goes on with, so outcomeIs
    // has to accept a longer message that starts this way.
    EXPECT_TRUE(outcomeIs(outcome, CallOutcome::HttpError,
                          "http status failed: status=503 reason=Service Unavailable"));
    // The log line must be the very text the caller receives, so the two cannot drift apart.
    EXPECT_TRUE(capture->has("postKVXRenderTask", Priority::PRIO_ERROR, outcome.message));
    // The two rounds use up the remaining rules: an answer without an id, then one that is not
    // JSON. Both arrive with a good HTTP status and still have to end as ExchangeFailed.
    for (int i = 0; i < 2; ++i) {
        capture->clear();
        EXPECT_TRUE(outcomeIs(client->postKVXRenderTask("project", jobId), CallOutcome::ExchangeFailed,
                              "request failed. exception = "));
        EXPECT_TRUE(
            capture->hasPrefix("postKVXRenderTask", Priority::PRIO_ERROR, "request failed. exception = "));
    }
}

// An HTTP error line ends with what the service said, from a JSON member or the first text line,
// escaped and without the run's secrets.
TEST_F(RenderJobCalls, HttpErrorsCarryTheServicesOwnWords) {
    struct Case {
        const char* rule;
        const char* line;
    };
    // The rows differ in where the words come from. A plain text answer is cut at its first line,
    // so "second line" is dropped, whereas a JSON message is kept whole with its line break
    // written out as \r\n. The token in the third row turns into ***. An answer with a code but no
    // message adds no message part at all.
    const Case cases[] = {
        {R"({"status": 503, "answer": {"code": "busy", "message": "MAINTENANCE-UNTIL-18h"}})",
         "http status failed: status=503 reason=Service Unavailable host={host} "
         "message=MAINTENANCE-UNTIL-18h"},
        {R"({"status": 507, "answer": "Disk quota exceeded\nsecond line"})",
         "http status failed: status=507 reason=Insufficient Storage host={host} message=Disk quota "
         "exceeded"},
        {R"({"status": 401, "answer": {"error": "token sim-user-token expired\r\nlog in again"}})",
         "http status failed: status=401 reason=Unauthorized host={host} message=token *** expired\\r\\nlog "
         "in again"},
        {R"({"status": 502, "answer": {"code": "busy"}})",
         "http status failed: status=502 reason=Bad Gateway host={host}"},
    };
    for (const Case& c : cases) {
        simulator.setScenario(std::string(R"({"calls": {"createJob": )") + c.rule + "}}");
        capture->clear();
        std::string jobId;
        const CallOutcome outcome = client->postKVXRenderTask("project", jobId);
        EXPECT_EQ(outcome.kind, CallOutcome::HttpError) << c.rule;
        // Compared for equality rather than by its start, because the last row has to prove that
        // nothing follows the host.
        EXPECT_EQ(outcome.message, atHost(c.line));
        EXPECT_TRUE(capture->has("postKVXRenderTask", Priority::PRIO_ERROR, atHost(c.line)))
            << capture->dump();
    }
    expectNoSecretLogged();
}

// A redirect is named with where it points and is not followed (nor worth another attempt); an
// answer whose length is not one number of bytes is malformed.
TEST_F(RenderJobCalls, RedirectsAndBadLengthsAreNamed) {
    const struct {
        const char* rule;
        CallOutcome::Kind kind;
        const char* line;
        // Tells the caller whether a repeat could help: false for a redirect, which would be the
        // same next time, and true for a malformed answer, which may have been damaged on the way.
        bool worthRetrying;
    } cases[] = {
        {R"({"status": 302, "headers": {"Location": "https://elsewhere.example/jobs"}, "answer": ""})",
         CallOutcome::HttpError,
         "http status failed: status=302 reason=Found host={host} location=https://elsewhere.example/jobs "
         "(redirects are not followed)",
         false},
        {R"({"status": 301, "answer": ""})", CallOutcome::HttpError,
         "http status failed: status=301 reason=Moved Permanently host={host} location=(none) (redirects are "
         "not followed)",
         false},
        {R"({"headers": {"Content-Length": "-5"}})", CallOutcome::ExchangeFailed,
         "request failed. exception = the answer from {host} is malformed: its Content-Length (-5) is not a "
         "number of bytes",
         true},
        {R"({"headers": {"Content-Length": ["30", "31"]}})", CallOutcome::ExchangeFailed,
         "request failed. exception = the answer from {host} is malformed: it has 2 Content-Length headers",
         true},
        {R"({"answer": "{\"id\": 5} trailing"})", CallOutcome::ExchangeFailed,
         "request failed. exception = the answer from {host} is malformed: not valid JSON: ", true},
    };
    for (const auto& c : cases) {
        simulator.setScenario(std::string(R"({"calls": {"createJob": )") + c.rule + "}}");
        std::string jobId;
        const CallOutcome outcome = client->postKVXRenderTask("project", jobId);
        // The JSON row ends at "not valid JSON: " because the parser's own words follow; matching
        // the start keeps the test independent of them.
        EXPECT_TRUE(outcomeIs(outcome, c.kind, atHost(c.line))) << c.rule;
        EXPECT_EQ(outcome.worthRetrying, c.worthRetrying) << c.rule;
    }
}

TEST_F(RenderJobCalls, ProgressReportsAndTheirFailures) {
    client->putKVXUploadProgress("57", 35);
    // A progress report that succeeds leaves no log line, unlike the other calls here, which log
    // their success.
    EXPECT_TRUE(capture->all().empty()) << capture->dump();
    auto calls = simulator.journal("progress");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<std::string>("target"), "/kvx/image/jobs/57/uploading?percentage=35");
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");

    simulator.setScenario(R"({"calls": {"progress": {"status": 404, "reason": "Not Found", "answer": ""}}})");
    // The failure is looked for in the log alone; capture needs no clearing because it was just
    // shown to be empty.
    client->putKVXUploadProgress("57", 40);
    EXPECT_TRUE(capture->has("putKVXUploadProgress", Priority::PRIO_ERROR,
                             atHost("http status failed: status=404 reason=Not Found host={host}")));
}

TEST_F(RenderJobCalls, TaskSubmissionSendsEverySettingButThePassword) {
    // The camera list is JSON text containing escaped quotes, so it shows whether a setting
    // survives being placed as a string inside the JSON body.
    TaskSettings settings{{"projectname", "p"},
                          {"password", "secret text"},
                          {"cameras", R"([{"name":"cam \"1\""}])"},
                          {"camera_ver", "2"},
                          {"fileId", "file-1"}};
    std::string response;
    ASSERT_TRUE(client->putKVXRenderTask("57", "file-1", settings, response).succeeded()) << capture->dump();
    EXPECT_TRUE(
        capture->has("putKVXRenderTask", Priority::PRIO_INFORMATION, "success: jobId=57, fileId=file-1"));
    auto calls = simulator.journal("submitTask");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->getValue<int>("status"), 200) << calls[0]->getValue<std::string>("reason");
    Poco::JSON::Object::Ptr body = calls[0]->getObject("body");
    ASSERT_FALSE(body.isNull());
    EXPECT_FALSE(body->has("password"));
    // The value must come back as the same string, neither parsed into an array nor escaped twice;
    // camera_ver likewise stays text and does not become a number.
    EXPECT_EQ(body->getValue<std::string>("cameras"), settings["cameras"]);
    EXPECT_EQ(body->getValue<std::string>("camera_ver"), "2");
    // Leaving the password out of the body is not enough: it must not show up in any captured line
    // either, whatever its priority or source.
    for (const LoggedLine& line : capture->all()) EXPECT_EQ(line.text.find("secret text"), std::string::npos);
}

TEST_F(RenderJobCalls, TaskAnswerMustStartWithAPositiveNumber) {
    simulator.setScenario(
        R"({"taskAnswers": ["12345", "{}", "0", "-3", "", "42 and more", "no\nsim-jwt-token"]})");
    struct Case {
        bool accepted;
        const char* quoted;  // the answer as the refusal line quotes it
    };
    // One row per entry of taskAnswers. "42 and more" is accepted because only the leading number
    // counts, while "0" and "-3" are numbers but not above 0. In the last row the line break is
    // escaped and the token masked before the answer is quoted.
    const Case cases[] = {{true, ""},  {false, "{}"}, {false, "0"},       {false, "-3"},
                          {false, ""}, {true, ""},    {false, "no\\n***"}};
    for (const Case& c : cases) {
        capture->clear();
        std::string response;
        const CallOutcome outcome = client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response);
        if (c.accepted) {
            EXPECT_TRUE(outcome.succeeded()) << response << capture->dump();
            // An accepted answer has no refusal line, so the checks below do not apply to it.
            continue;
        }
        const std::string line =
            std::string("the task was not accepted: the answer is not a number above 0: \"") + c.quoted +
            "\"";
        EXPECT_TRUE(outcomeIs(outcome, CallOutcome::Refused, line)) << response;
        // Adds to the check above that nothing follows the closing quote.
        EXPECT_EQ(outcome.message, line);
        EXPECT_TRUE(capture->has("putKVXRenderTask", Priority::PRIO_ERROR, line)) << capture->dump();
    }
    expectNoSecretLogged();
}

TEST_F(RenderJobCalls, TaskSubmissionFailures) {
    simulator.setScenario(
        R"({"calls": {"submitTask": {"status": 500, "reason": "Internal Server Error", "answer": ""}}})");
    std::string response = "unchanged";
    EXPECT_TRUE(outcomeIs(client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response),
                          CallOutcome::HttpError,
                          "http status failed: status=500 reason=Internal Server Error"));
    // On an HTTP error the caller's string is left untouched; the starting value makes an
    // accidental clearing visible.
    EXPECT_EQ(response, "unchanged");
    EXPECT_TRUE(
        capture->has("putKVXRenderTask", Priority::PRIO_ERROR,
                     atHost("http status failed: status=500 reason=Internal Server Error host={host}")));
}

// Nothing listens at the job address: the failure line names the host and port and what happened,
// also when the connection was asked for early (that failure is forgotten; the call tries again).
TEST_F(RenderJobCalls, UnreachableServiceIsNamedInTheFailureLine) {
    const std::string peer = "127.0.0.1:" + std::to_string(closedLoopbackPort());
    simulator.setScenario(R"({"service": {"jobBaseUrl": "https://)" + peer + R"("}})");
    // SetUp logged in before the scenario named the closed port, so the login is repeated for the
    // client to learn the new job address.
    authenticate();
    const std::string line =
        "request failed. exception = could not reach " + peer + ": the connection was refused";
    // Both rounds expect the same line: a failed early connection must not surface by itself or
    // alter what the later call reports.
    for (const bool early : {false, true}) {
        capture->clear();
        if (early) client->openConnectionEarly(ServiceClient::NextCall::TaskSubmission);
        std::string response;
        EXPECT_TRUE(outcomeIs(client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response),
                              CallOutcome::ExchangeFailed, line))
            << early;
        EXPECT_TRUE(capture->has("putKVXRenderTask", Priority::PRIO_ERROR, line)) << capture->dump();
    }
    EXPECT_TRUE(simulator.journal("submitTask").empty());
}

// Unencoded, the slash would add a path segment, the space would break the request line and the
// question mark would start a query. So "job/1 x" has to arrive as job%2F1%20x and "file?2" as
// file%3F2. The outcomes are not checked, since the recorded targets are what matters.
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
