/*
 * Drives a KestrovaClient through direct and policy-based package uploads against the simulator
 * and compares what each side saw: the returned CallOutcome, the fileId out-parameter, the
 * captured log lines and the simulator's request journal. The fixture obtains a token and records
 * progress before a test starts; tests that watch callbacks themselves replace that recorder on
 * the client. A scenario has to be set before the call it shapes, and the journal is read after
 * the call has returned. The later tests pin the order of the callbacks, connections opened ahead
 * of their call, and interruption, which outlasts the exchange it stopped.
 */
#include "ClientTestSupport.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;
using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

class DirectUpload : public ClientTest {
  protected:
    // The token has to come first: without one, uploadScene gives up with "token error" before it
    // sends anything.
    void SetUp() override {
        authenticate();
        client->setProgressCallback(
            [this](std::uint64_t sent, std::uint64_t total) { calls.emplace_back(sent, total); });
    }

    // One (sent, total) pair per progress call, in order of arrival. It stays empty in a test that
    // installs its own progress callback.
    Calls calls;
};

TEST_F(DirectUpload, SendsTheFileByteExactUnderItsNameWithProgressAfterEveryChunk) {
    // The file on disk is called package.zip while the upload is given another name, so the target
    // checked below can only come from the name argument.
    TestFile file(patternedBytes(10000), "package.zip");
    std::string fileId;
    ASSERT_TRUE(client->uploadScene(file.path(), "job 1\xC3\xA9.zip", fileId).succeeded()) << capture->dump();
    EXPECT_EQ(fileId, "file-1");
    // 10000 bytes leave in chunks of 4096, 4096 and 1808, and each pair holds the running sum, not
    // the size of the chunk.
    EXPECT_EQ(calls, (Calls{{4096, 10000}, {8192, 10000}, {10000, 10000}}));
    EXPECT_TRUE(
        capture->has("uploadScene", Priority::PRIO_INFORMATION, "start upload file " + file.path() + ":"));
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_INFORMATION, "success: fileId=file-1"));

    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getValue<int>("status"), 200) << uploads[0]->getValue<std::string>("reason");
    // The name travels percent-encoded byte by byte: the space becomes %20 and the two UTF-8 bytes
    // of the accented letter become %C3%A9.
    EXPECT_EQ(uploads[0]->getValue<std::string>("target"), "/upload?name=job%201%C3%A9.zip");
    // The digest is of the body as the service received it, so a lost, doubled or reordered chunk
    // would show here even if the progress numbers were right.
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"),
              sha256Hex(patternedBytes(10000)));
    expectNoSecretLogged();
}

TEST_F(DirectUpload, LargerFileArrivesByteExact) {
    // 3 MiB is exactly 768 chunks of 4096 bytes; the 17 extra bytes force a short 769th chunk.
    const std::string content = patternedBytes(3 * 1024 * 1024 + 17);
    TestFile file(content);
    std::string fileId;
    ASSERT_TRUE(client->uploadScene(file.path(), "large.zip", fileId).succeeded()) << capture->dump();
    // Adding 4095 rounds the division up. The assertion stops the test on a wrong count, so
    // calls.back() below never runs on an empty vector.
    ASSERT_EQ(calls.size(), (content.size() + 4095) / 4096);
    // The last call is left out because it reports the file's size and not a multiple of 4096.
    // Writing the bound as i + 1 also avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i].first, (i + 1) * 4096);
    EXPECT_EQ(calls.back().first, content.size());
    EXPECT_EQ(calls.back().second, content.size());
    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), sha256Hex(content));
}

// Progress follows a chunk, and an empty file has none. The request must still go out, with an
// explicit length of 0.
TEST_F(DirectUpload, EmptyFileIsSentWithoutProgressCalls) {
    TestFile file("");
    std::string fileId;
    EXPECT_TRUE(client->uploadScene(file.path(), "empty.zip", fileId).succeeded()) << capture->dump();
    EXPECT_TRUE(calls.empty());
    auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("headers")->getValue<std::string>("Content-Length"), "0");
}

TEST_F(DirectUpload, FileChecksComeBeforeAnyRequest) {
    TestFile file("x");
    // A sentinel shared by the three refused calls; it must survive them all, since a refused
    // upload may not touch the caller's fileId.
    std::string fileId = "unchanged";
    const std::string missingLine = "file " + file.path() + ".missing no exists";
    EXPECT_TRUE(outcomeIs(client->uploadScene(file.path() + ".missing", "p.zip", fileId),
                          CallOutcome::FileMissing, missingLine));
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_ERROR, missingLine));
    // A folder exists but cannot be read as a file, which separates FileUnreadable from
    // FileMissing.
    const std::string unreadableLine = "file " + file.folder.path() + " can't open";
    EXPECT_TRUE(outcomeIs(client->uploadScene(file.folder.path(), "p.zip", fileId),
                          CallOutcome::FileUnreadable, unreadableLine));
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_ERROR, unreadableLine));

    // This client has valid settings but never asked for a token, so the existing file gets it as
    // far as the token check.
    KestrovaClient fresh(clientSettingsFor(simulator));
    EXPECT_TRUE(outcomeIs(fresh.uploadScene(file.path(), "p.zip", fileId), CallOutcome::NoAccessToken,
                          "token error"));
    EXPECT_TRUE(capture->has("uploadScene", Priority::PRIO_ERROR, "token error"));
    EXPECT_EQ(fileId, "unchanged");
    // Checked once at the end, so it covers all three refusals: none of them reached the service.
    EXPECT_TRUE(simulator.journal("upload").empty());
}

TEST_F(DirectUpload, AnswerAndTransferFailures) {
    // One simulated answer and what the upload must make of it, both in the returned outcome and
    // in the log line with its priority.
    struct Case {
        const char* scenario;
        CallOutcome::Kind kind;
        Priority priority;
        const char* line;  // a prefix when it ends with " " or "-"
        // Non-empty: after the prefix, the line names the simulator ("localhost:<port>") followed by this.
        const char* part;
    };
    const Case cases[] = {
        {R"({"calls": {"upload": {"status": 500, "reason": "Internal Server Error", "answer": ""}}})",
         CallOutcome::HttpError, Priority::PRIO_ERROR,
         "http status failed: status=500 reason=Internal Server Error host={host}", ""},
        {R"({"calls": {"upload": {"status": 507, "answer": "Disk quota exceeded\nsecond line"}}})",
         CallOutcome::HttpError, Priority::PRIO_ERROR,
         "http status failed: status=507 reason=Insufficient Storage host={host} message=Disk quota exceeded",
         ""},
        {R"({"calls": {"upload": {"code": "authentication.failed", "message": "m"}}})",
         CallOutcome::AuthenticationRefused, Priority::PRIO_ERROR, "authentication.failed: message=m", ""},
        {R"({"calls": {"upload": {"code": "file.type.not.support", "message": "m"}}})",
         CallOutcome::FileTypeRefused, Priority::PRIO_ERROR, "file.type.not.support,message=m", ""},
        {R"({"calls": {"upload": {"code": "quota.exceeded", "message": "no space"}}})", CallOutcome::Refused,
         Priority::PRIO_ERROR, "quota.exceeded,message=no space", ""},
        {R"({"calls": {"upload": {"code": "authentication.failed", "omit": ["message"]}}})",
         CallOutcome::ExchangeFailed, Priority::PRIO_ERROR, "failed: exception = ", ""},
        {R"({"calls": {"upload": {"omit": ["data"]}}})", CallOutcome::ExchangeFailed, Priority::PRIO_ERROR,
         "failed: exception = ", ""},
        {R"({"calls": {"upload": {"malformedJson": true}}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "failed: exception = ", ""},
        // Later than the 3 s a stall while sending may last: once the body has left, the answer is
        // awaited (for a minute), and the package is not sent again.
        {R"({"calls": {"upload": {"delayMs": 4500}}})", CallOutcome::Success, Priority::PRIO_INFORMATION,
         "success: fileId=file-", ""},
        // A TLS layer that stopped waiting twice must not halve the wait.
        {R"({"calls": {"upload": {"delayMs": 2400}}})", CallOutcome::Success, Priority::PRIO_INFORMATION,
         "success: fileId=file-", ""},
        {R"({"uploads": {"resetFirst": 1, "resetAfterBytes": 65536}})", CallOutcome::ExchangeFailed,
         Priority::PRIO_ERROR, "failed: exception = ", " "},
    };
    // Larger than the 65536 bytes after which the last case resets the connection, so that the
    // reset falls in the middle of the body.
    TestFile file(patternedBytes(300000));
    const std::string peer = "localhost:" + std::to_string(simulator.port());
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        capture->clear();
        // Set anew for each case, because a successful case may overwrite it and the next failing
        // one has to start from the sentinel.
        std::string fileId = "unchanged";
        const CallOutcome outcome = client->uploadScene(file.path(), "p.zip", fileId);
        EXPECT_EQ(outcome.kind, c.kind) << c.scenario << "\n" << capture->dump();
        std::string line = atHost(c.line);
        // Lines with a variable tail are compared by prefix: "success: fileId=file-" leaves the
        // number open, and "failed: exception = " leaves the exception's text open. The other
        // lines must match whole.
        const bool prefix = line.back() == ' ' || line.back() == '-';
        // An empty part asks for nothing more. The reset case has a single space, which gives
        // "localhost:<port> ", so its line must name the peer.
        const std::string part = *c.part ? peer + c.part : "";
        if (c.kind != CallOutcome::Success) {
            EXPECT_EQ(fileId, "unchanged");
            EXPECT_TRUE(outcomeIs(outcome, c.kind, line, part)) << c.scenario;
            if (!prefix) {
                EXPECT_EQ(outcome.message, line);
            }
        }
        bool found = prefix ? capture->hasPrefix("uploadScene", c.priority, line, part)
                            : capture->has("uploadScene", c.priority, line);
        EXPECT_TRUE(found) << c.scenario << "\n" << capture->dump();
    }
    // Confirms that the last case failed through the simulator's reset and not for another reason.
    // Records without an "outcome" field count as not reset.
    bool resetSeen = false;
    for (const auto& record : simulator.journal("upload"))
        resetSeen = resetSeen || record->optValue<std::string>("outcome", "") == "reset";
    EXPECT_TRUE(resetSeen);
}

// Whatever an observer throws ends the attempt as a failed exchange, in both upload modes.
TEST_F(DirectUpload, ObserverErrorsEndTheAttemptAsAFailedExchange) {
    TestFile file(patternedBytes(10000));
    const auto stop = [] { throw Poco::IllegalStateException("stop"); };
    // Each entry installs one throwing callback, so the loop tries the start, the progress and the
    // body-sent notice separately.
    const std::function<void()> throwingSetters[] = {
        [&] { client->setTransferStartCallback([&](std::uint64_t) { stop(); }); },
        [&] { client->setProgressCallback([&](std::uint64_t, std::uint64_t) { stop(); }); },
        [&] { client->setBodySentCallback([&] { stop(); }); },
    };
    for (const auto& setThrowing : throwingSetters) {
        // Clearing all three first also removes the fixture's recorder and the thrower of the
        // previous round; only the callback under test can then end the attempt.
        client->setTransferStartCallback(nullptr);
        client->setProgressCallback(nullptr);
        client->setBodySentCallback(nullptr);
        setThrowing();
        std::string fileId;
        EXPECT_TRUE(outcomeIs(client->uploadScene(file.path(), "p.zip", fileId), CallOutcome::ExchangeFailed,
                              "failed: exception = ", "stop"));
        // The same callback must stop the policy-based upload as well. Its message carries the
        // method's name in front, but ends in the same exception text.
        EXPECT_TRUE(outcomeIs(client->uploadSceneToOSS(file.path(), "p.zip", fileId),
                              CallOutcome::ExchangeFailed,
                              "KestrovaClient::uploadSceneByPolicy failed: exception = ", "stop"));
        EXPECT_TRUE(fileId.empty());
    }
}

// Each attempt: its total before the first byte, progress after every chunk, then "body sent" once,
// before the answer is read (the answer's line is logged after it).
TEST_F(DirectUpload, BodySentComesOnceAfterTheLastProgressAndBeforeTheAnswer) {
    std::vector<std::string> events;
    // Number of log lines that existed when the body had left. With 3 lines at that moment,
    // indexes 0 to 2 are taken and the answer's line can only be at 3 or later.
    std::size_t linesWhenSent = 0;
    client->setTransferStartCallback(
        [&](std::uint64_t total) { events.push_back("start " + std::to_string(total)); });
    client->setProgressCallback(
        [&](std::uint64_t sent, std::uint64_t) { events.push_back("progress " + std::to_string(sent)); });
    client->setBodySentCallback([&] {
        events.push_back("body sent");
        linesWhenSent = capture->all().size();
    });
    TestFile file(patternedBytes(5000));
    std::string fileId;
    ASSERT_TRUE(client->uploadScene(file.path(), "p.zip", fileId).succeeded()) << capture->dump();
    EXPECT_EQ(events,
              (std::vector<std::string>{"start 5000", "progress 4096", "progress 5000", "body sent"}));
    const auto lines = capture->all();
    const auto answerLine = std::find_if(lines.begin(), lines.end(), [](const LoggedLine& line) {
        return line.logger == "uploadScene" && line.text.rfind("success: fileId=", 0) == 0;
    });
    ASSERT_NE(answerLine, lines.end()) << capture->dump();
    EXPECT_GE(static_cast<std::size_t>(answerLine - lines.begin()), linesWhenSent);

    // The callbacks stay installed for the second upload, so the events of the first have to go
    // before the order is checked again.
    events.clear();
    ASSERT_TRUE(client->uploadSceneToOSS(file.path(), "p.zip", fileId).succeeded()) << capture->dump();
    // Guards the accesses by position below: a start, at least one progress call and the body-sent
    // notice.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().rfind("start ", 0), 0u);
    // Drops the six characters of "start ". The total is taken from the event itself, so the test
    // does not assume that this body is as long as the file.
    const std::string total = events.front().substr(6);
    EXPECT_EQ(events[events.size() - 2], "progress " + total);
    EXPECT_EQ(events.back(), "body sent");
    EXPECT_EQ(std::count(events.begin(), events.end(), "body sent"), 1);
}

// A connection asked for early serves the call: one request on the journal, and the call succeeds.
TEST_F(DirectUpload, ConnectionsOpenedEarlyCarryTheCallUnchanged) {
    TestFile file(patternedBytes(5000));
    std::string fileId, response;
    // Used both for opening the connection and for the token call, so that the early connection
    // goes to the host the call needs.
    const std::string serviceTokenUrl = url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token");
    struct Case {
        ServiceClient::NextCall next;
        const char* journalCall;
        std::function<CallOutcome()> call;
    };
    // Pairs the announced call with the journal entry it must produce and the client method that
    // makes it.
    const Case cases[] = {
        {ServiceClient::NextCall::DirectUpload, "upload",
         [&] { return client->uploadScene(file.path(), "p.zip", fileId); }},
        {ServiceClient::NextCall::UploadPolicy, "policy",
         [&] { return client->uploadSceneToOSS(file.path(), "p.zip", fileId); }},
        {ServiceClient::NextCall::TaskSubmission, "submitTask",
         [&] {
             return client->putKVXRenderTask("57", "f", {{"projectname", "p"}}, response);
         }},
        {ServiceClient::NextCall::ServiceToken, "serviceToken",
         [&] { return client->getKVXToken(serviceTokenUrl, "sim-user-token"); }},
        {ServiceClient::NextCall::RenderJob, "createJob",
         [&] {
             std::string jobId;
             return client->postKVXRenderTask("p", jobId);
         }},
    };
    for (const Case& c : cases) {
        // Earlier calls may already have left entries of this kind, so the test counts the
        // increase and not the total.
        const std::size_t before = simulator.journal(c.journalCall).size();
        client->openConnectionEarly(c.next, serviceTokenUrl);
        EXPECT_TRUE(c.call().succeeded()) << c.journalCall << "\n" << capture->dump();
        const auto calls = simulator.journal(c.journalCall);
        ASSERT_EQ(calls.size(), before + 1) << c.journalCall;
        EXPECT_EQ(calls.back()->getValue<int>("status"), 200)
            << calls.back()->getValue<std::string>("reason");
    }
    EXPECT_TRUE(simulator.journal("unknown").empty());
}

TEST_F(DirectUpload, InterruptStopsTheTransferAndEveryLaterExchange) {
    TestFile file(patternedBytes(300000));
    // From inside the transfer: the connection is shut down under the next write.
    client->setProgressCallback([this](std::uint64_t sent, std::uint64_t) {
        // 4096 is the first report, with 295904 of the 300000 bytes still to go.
        if (sent == 4096) client->interrupt();
    });
    std::string fileId;
    EXPECT_TRUE(outcomeIs(client->uploadScene(file.path(), "p.zip", fileId), CallOutcome::ExchangeFailed,
                          "failed: exception = interrupted"))
        << capture->dump();
    // The interruption is not used up by the exchange it stopped: a second upload and a call of
    // another kind fail with the same reason.
    EXPECT_TRUE(outcomeIs(client->uploadScene(file.path(), "p.zip", fileId), CallOutcome::ExchangeFailed,
                          "failed: exception = interrupted"));
    EXPECT_TRUE(outcomeIs(client->postKVXRenderTask("p", fileId), CallOutcome::ExchangeFailed,
                          "request failed. exception = interrupted"));
    // At most the interrupted upload reached the service, and never whole.
    EXPECT_TRUE(simulator.journal("createJob").empty());
    const auto uploads = simulator.journal("upload");
    // Zero records is fine too, as the connection may break before the service has journalled the
    // request.
    ASSERT_LE(uploads.size(), 1u);
    for (const auto& upload : uploads) EXPECT_NE(upload->getValue<int>("status"), 200);
}

TEST_F(DirectUpload, InterruptFromAnotherThreadEndsTheWaitForTheAnswer) {
    // The answer would come inside the time-out, so only the interruption can fail the upload; the
    // progress reports made during the transfer must not make the upload's connection unstoppable.
    simulator.setScenario(R"({"calls": {"upload": {"delayMs": 2500}}})");
    // Two chunks, so two reports: 4096 * 100 / 5000 gives 81 after integer division, then 100.
    TestFile file(patternedBytes(5000));
    std::thread interrupter;
    client->setProgressCallback([this, &interrupter](std::uint64_t sent, std::uint64_t total) {
        // A report made from inside the upload, on a connection of its own, as the program does.
        client->putKVXUploadProgress("57", static_cast<int>(sent * 100 / total));
        // Only the last report starts the thread. Assigning to a std::thread that is still running
        // would terminate the program.
        if (sent != total) return;
        interrupter = std::thread([this] {
            // Gives the upload time to move from sending to waiting, yet stays well before the
            // answer due after 2500 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client->interrupt();
        });
    });
    std::string fileId;
    EXPECT_TRUE(outcomeIs(client->uploadScene(file.path(), "p.zip", fileId), CallOutcome::ExchangeFailed,
                          "failed: exception = interrupted"))
        << capture->dump();
    // The thread uses the fixture's client and must end before the test does; destroying a
    // joinable std::thread terminates the program.
    interrupter.join();
    EXPECT_TRUE(fileId.empty());
}

}  // namespace
}  // namespace vantorel::testing
