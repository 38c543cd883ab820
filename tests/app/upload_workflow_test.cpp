#include "app/RunInterruption.h"
#include "app/UploadWorkflow.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Collects the lines of the "Main" logger.
class MainLines : public Poco::Channel {
  public:
    // The channel is attached at the root logger and receives other loggers' messages too, so the
    // source is compared before a line is kept.
    void log(const Poco::Message& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (message.getSource() == "Main") lines.push_back(message.getText());
    }
    // Matches the whole line exactly; hasPrefix is for lines whose ending may vary.
    bool has(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool hasPrefix(const std::string& prefix) const {
        std::lock_guard<std::mutex> lock(mutex);
        // rfind with start position 0 can match only at the very beginning, which makes it a
        // "starts with" test that does not search the rest of the line.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }
    std::string all() const {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }

  private:
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

// A service client that answers as told and writes down what the run asked of it (the workflow's
// calls, and the reports and early connections the client's upload conversation adds), in order. An
// upload sends a body of 100000 bytes in 4096-byte chunks through the hooks the conversation set, as
// the real one does.
class FakeClient : public ServiceClient {
  public:
    CallOutcome login = CallOutcome::success();
    CallOutcome serviceToken = CallOutcome::success();
    CallOutcome job = CallOutcome::success();
    std::string jobId = "57";
    std::vector<CallOutcome> uploads{CallOutcome::success()};  // one per attempt; the last repeats
    CallOutcome task = CallOutcome::success();
    std::function<void(std::uint64_t sent)> duringUpload;  // called after each progress call
    std::function<void()> atSubmission;                    // called as the task is submitted
    bool reportsWaitForTheTransfer = false;                // a report blocks until the body is sent
    bool reportsWaitForTheAnswer = false;  // a report blocks until the upload's answer has been read
    bool reportsKeepUp = false;  // the body leaves once every step's report is made (a transfer slower than they)

    // The calls made, without the connections asked for early.
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> made;
        for (const std::string& call : record)
            if (call.rfind("early ", 0) != 0) made.push_back(call);
        return made;
    }
    // Everything in order, early connections included, reports left out.
    std::vector<std::string> callsAndEarlyConnections() const {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> made;
        for (const std::string& call : record)
            if (call.rfind("report ", 0) != 0) made.push_back(call);
        return made;
    }
    std::vector<int> reports() const {
        std::lock_guard<std::mutex> lock(mutex);
        return reported;
    }
    // True when every report came before the task's submission.
    bool reportsBeforeSubmission() const {
        std::lock_guard<std::mutex> lock(mutex);
        const auto submission = std::find_if(record.begin(), record.end(),
                                             [](const std::string& call) { return call.rfind("submit ", 0) == 0; });
        return std::none_of(submission, record.end(),
                            [](const std::string& call) { return call.rfind("report ", 0) == 0; });
    }
    std::string uploadedPath;
    TaskSettings submitted;
    bool interrupted = false;
    bool reportWaitedInVain = false;

    CallOutcome getUserAccessToken(const std::string& url, const std::string& userName,
                                   const std::string& password, const std::string& appKey,
                                   const std::string& appSecret, std::string& userToken) override {
        note("login " + url + " " + userName + " " + password + " " + appKey + " " + appSecret);
        if (login.succeeded()) userToken = "user-token";
        return login;
    }
    CallOutcome getKVXToken(const std::string& url, const std::string&) override {
        note("service token " + url);
        return serviceToken;
    }
    CallOutcome postKVXRenderTask(const std::string& projectName, std::string& id) override {
        note("create job " + projectName);
        id = jobId;
        return job;
    }
    void putKVXUploadProgress(const std::string& id, int percentage) override {
        std::unique_lock<std::mutex> lock(mutex);
        if (reportsWaitForTheTransfer &&
            !bodyDone.wait_for(lock, std::chrono::seconds(20), [this] { return bodySent; }))
            reportWaitedInVain = true;
        if (reportsWaitForTheAnswer &&
            !bodyDone.wait_for(lock, std::chrono::seconds(20), [this] { return answerRead; }))
            reportWaitedInVain = true;
        reported.push_back(percentage);
        record.push_back("report " + id + " " + std::to_string(percentage));
        reportMade.notify_all();
    }
    CallOutcome putKVXRenderTask(const std::string& id, const std::string& fileId,
                                 const TaskSettings& settings, std::string&) override {
        note("submit " + id + " " + fileId);
        if (atSubmission) atSubmission();
        submitted = settings;
        return task;
    }
    CallOutcome uploadScene(const std::string& filePath, const std::string& uploadName,
                            std::string& fileId) override {
        return upload("upload api " + uploadName, filePath, fileId);
    }
    CallOutcome uploadSceneToOSS(const std::string& filePath, const std::string& uploadName,
                                 std::string& fileId) override {
        return upload("upload oss " + uploadName, filePath, fileId);
    }
    void setProgressCallback(ProgressCallback callback) override { progress = std::move(callback); }
    void setTransferStartCallback(TransferStartCallback callback) override { started = std::move(callback); }
    void setBodySentCallback(BodySentCallback callback) override { sentAll = std::move(callback); }
    void openConnectionEarly(NextCall call, const std::string&, std::size_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        record.push_back("early " + std::to_string(static_cast<int>(call)));
    }
    void interrupt() override { interrupted = true; }

  private:
    void note(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        record.push_back(call);
    }

    CallOutcome upload(const std::string& call, const std::string& path, std::string& fileId) {
        note(call);
        uploadedPath = path;
        const std::uint64_t total = 100000;
        std::size_t reportsAtStart = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bodySent = false;
            answerRead = false;
            reportsAtStart = reported.size();
        }
        if (started) started(total);
        for (std::uint64_t sent = 4096;; sent += 4096) {
            sent = std::min(sent, total);
            if (progress) progress(sent, total);
            if (duringUpload) duringUpload(sent);
            if (sent == total) break;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (reportsKeepUp)
                reportMade.wait_for(lock, std::chrono::seconds(20),
                                    [&] { return reported.size() >= reportsAtStart + 20; });
        }
        // The reports held for the body go on only once the conversation has been told it was sent,
        // as with the real client, whose reports cannot learn it sooner.
        if (sentAll) sentAll();
        {
            std::lock_guard<std::mutex> lock(mutex);
            bodySent = true;
        }
        bodyDone.notify_all();
        {
            std::lock_guard<std::mutex> lock(mutex);
            answerRead = true;
        }
        bodyDone.notify_all();
        const CallOutcome outcome = uploads.size() > 1 ? uploads.front() : uploads.back();
        if (uploads.size() > 1) uploads.erase(uploads.begin());
        if (outcome.succeeded()) fileId = "file-1";
        return outcome;
    }

    mutable std::mutex mutex;
    std::condition_variable bodyDone;
    std::condition_variable reportMade;
    bool bodySent = false;
    bool answerRead = false;
    std::vector<std::string> record;
    std::vector<int> reported;
    ProgressCallback progress;
    TransferStartCallback started;
    BodySentCallback sentAll;
};

// The reports of one first attempt, in steps of 5. The 25 chunks give 20 reports: the first, at
// 4.096 percent, is still in step 0, and four others stay in the step before them, such as 24576
// bytes (24.6 percent) after 20480 (20.5 percent).
const char* const everyStep = "5 10 15 20 25 30 35 40 45 50 55 60 65 70 75 80 85 90 95 100";

// The numbers in ascending order: the newest report still due when a body has left is made beside
// the one under way, so the two may come in either order.
std::string joined(std::vector<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : " ") + std::to_string(number);
    return text;
}

// Gives each test its own folder, settings, interruption and client, so that nothing a run changes
// reaches the next test.
class UploadWorkflow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The empty name addresses the root logger and with it all loggers below it, including
        // those that already exist.
        Poco::Logger::setChannel("", lines);
        fs::create_directories(folder / "packages");
        fs::create_directories(folder / "work");
        // The temporary stream is closed at the end of this statement, so the package is complete
        // on disk before a test starts. Its size equals the total the fake client announces.
        std::ofstream(folder / "packages" / "scene.zip", std::ios::binary) << std::string(100000, 'p');
        install.production = {"https://account.example/v3/api/oauth2/token", "PRODKEY", "PRODSECRET"};
        install.test = {"https://account-test.example/v3/api/oauth2/token", "TESTKEY", "TESTSECRET"};
        // The password is stored as Base64; the login is expected to receive it decoded.
        settings = {{"username", "tester"}, {"password", "cGFzcyB3b3Jk"}, {"projectname", "Hall"}};
    }
    void TearDown() override {
        // Loggers are global to the process, so the channel found at the start is put back for the
        // tests that follow.
        Poco::Logger::setChannel("", earlierChannel);
        std::error_code ignored;
        // The error_code overload does not throw, so a file that cannot be removed does not fail
        // the test.
        fs::remove_all(folder, ignored);
    }

    // What the entry hands the workflow: these settings (the fixture's unless others are given).
    WorkflowInput inputFor(int attemptLimit, RunSettings& runSettings, int environment,
                           std::chrono::milliseconds pauseBetweenAttempts) {
        // The values follow the member order of WorkflowInput. In these tests environment 0 leads
        // to the production account settings and 3 to the test ones.
        return WorkflowInput{options,
                             runSettings,
                             attemptLimit,
                             testfiles::text(folder / "packages" / "scene.zip"),
                             testfiles::text(folder / "work"),
                             install,
                             "https://render.example",
                             environment,
                             interruption,
                             pauseBetweenAttempts};
    }

    // One attempt by default, so a failing upload ends the run without any retry unless a test
    // asks for more.
    int run(int attemptLimit = 1) {
        return runUploadWorkflow(client, inputFor(attemptLimit, settings, 0, pause));
    }

    // The order of a directory listing is unspecified. The tests compare with the single name
    // scene.zip, which shows both that the working copy is gone and that the package is still
    // there.
    std::vector<std::string> packageFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder / "packages"))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Read while the fixture is constructed, which is before SetUp replaces the channel; the
    // pointer also keeps the earlier channel alive until TearDown.
    const Poco::Channel::Ptr earlierChannel = Poco::Logger::root().getChannel();
    Poco::AutoPtr<MainLines> lines{new MainLines};
    const fs::path folder = testfiles::makeTemporaryFolder("vantorel-workflow-");
    OptionValues options;
    RunSettings settings;
    InstallSettings install;
    int accountEnv = 0;
    RunInterruption interruption;
    // Short, so that the tests which really retry stay fast.
    std::chrono::milliseconds pause{10};
    FakeClient client;
};

TEST_F(UploadWorkflow, CallsTheServicesInOrderAndReportsProgressBeforeTheTaskIsSubmitted) {
    options.uploadMode = "api";
    client.reportsKeepUp = true;
    EXPECT_EQ(run(), 100) << lines->all();
    const std::vector<std::string> calls = client.calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0],
              "login https://account.example/v3/api/oauth2/token tester pass word PRODKEY PRODSECRET");
    EXPECT_EQ(calls[1],
              "service token https://render.example/kvx/aaa/oauth2/token?type=0&userToken=user-token");
    EXPECT_EQ(calls[2], "create job Hall");
    EXPECT_EQ(calls[3], "upload api 57.zip");
    EXPECT_EQ(calls.back(), "submit 57 file-1");
    EXPECT_EQ(joined(client.reports()), everyStep);
    EXPECT_TRUE(client.reportsBeforeSubmission());
    // The task carries the file id and the camera version; the copy is gone, the package untouched.
    EXPECT_EQ(client.submitted.at("fileId"), "file-1");
    EXPECT_EQ(client.submitted.at("camera_ver"), "0");
    EXPECT_EQ(client.uploadedPath, testfiles::text(folder / "packages" / "57.zip"));
    EXPECT_EQ(packageFolder(), std::vector<std::string>{"scene.zip"});
    // Each call's connection is asked for while a call before it is under way: the service token's,
    // the job's and the upload's during the login, the first reports' during the job creation, the
    // submission's once the body is handed over and again once it has left.
    using Next = ServiceClient::NextCall;
    const auto early = [](Next call) { return "early " + std::to_string(static_cast<int>(call)); };
    const std::vector<std::string> order = client.callsAndEarlyConnections();
    const auto position = [&order](const std::string& call) {
        return std::find(order.begin(), order.end(), call) - order.begin();
    };
    for (Next call : {Next::ServiceToken, Next::RenderJob, Next::DirectUpload})
        EXPECT_LT(position(early(call)), position(calls[0])) << static_cast<int>(call);
    // Three when the job is created, three when the transfer starts, one more after each report
    // (none after 100).
    EXPECT_EQ(std::count(order.begin(), order.end(), early(Next::ProgressReport)), 3 + 3 + 19);
    EXPECT_GT(position(early(Next::ProgressReport)), position(calls[1]));
    EXPECT_LT(position(early(Next::ProgressReport)), position("create job Hall"));
    EXPECT_EQ(std::count(order.begin(), order.end(), early(Next::TaskSubmission)), 2);
    EXPECT_GT(position(early(Next::TaskSubmission)), position("upload api 57.zip"));
    EXPECT_LT(position(early(Next::TaskSubmission)), position("submit 57 file-1"));
}

// Under a policy the body starts three round trips after the upload call (the policy's answer, the
// bucket connection's set-up): the task's connection opens before it, so it is ready when the upload
// is answered; directly, the body starts at once and the task's connection opens as it leaves.
TEST_F(UploadWorkflow, UnderAPolicyTheTaskConnectionOpensBeforeTheUpload) {
    using Next = ServiceClient::NextCall;
    const std::string early = "early " + std::to_string(static_cast<int>(Next::TaskSubmission));
    for (const char* mode : {"oss", "api"}) {
        SCOPED_TRACE(mode);
        FakeClient fresh;
        options.uploadMode = mode;
        EXPECT_EQ(runUploadWorkflow(fresh, inputFor(1, settings, 0, pause)), 100) << lines->all();
        const std::vector<std::string> order = fresh.callsAndEarlyConnections();
        const auto upload = std::find(order.begin(), order.end(), std::string("upload ") + mode + " 57.zip");
        ASSERT_NE(upload, order.end());
        const auto opened = std::count(order.begin(), upload, early);
        EXPECT_EQ(opened, std::string(mode) == "oss" ? 1 : 0);
        // It is asked for again as the body leaves: one the service closed meanwhile is replaced.
        EXPECT_EQ(std::count(upload, order.end(), early), 2);
    }
}

// The reports of a transfer that outran them: at most the one under way when the body left and the
// newest step, 100.
bool lateReports(const std::vector<int>& reports) {
    const std::string steps = joined(reports);
    return steps == "100" || (reports.size() == 2 && steps.size() > 4 && steps.substr(steps.size() - 4) == " 100");
}

TEST_F(UploadWorkflow, TheUploadNeverWaitsForAProgressReport) {
    // Each report is held until the whole body is sent: a workflow that waited for it would stall.
    client.reportsWaitForTheTransfer = true;
    EXPECT_EQ(run(), 100) << lines->all();
    EXPECT_FALSE(client.reportWaitedInVain);
    EXPECT_TRUE(lateReports(client.reports())) << joined(client.reports());
    EXPECT_TRUE(client.reportsBeforeSubmission());
}

TEST_F(UploadWorkflow, TheAnswerIsReadWithoutWaitingForTheReports) {
    // Each report is held until the upload's answer has been read: a workflow that waited for the
    // reports first would stall; they are made before the task is submitted all the same.
    client.reportsWaitForTheAnswer = true;
    EXPECT_EQ(run(), 100) << lines->all();
    EXPECT_FALSE(client.reportWaitedInVain);
    EXPECT_TRUE(lateReports(client.reports())) << joined(client.reports());
    EXPECT_TRUE(client.reportsBeforeSubmission());
}

// The exit code depends on the stage as well as on the kind of outcome: Refused gives 105 at the
// login, 104 for the job or the task, and 108 for the upload.
TEST_F(UploadWorkflow, EveryWayOutEndsWithItsExitCode) {
    struct Case {
        const char* name;
        std::function<void(FakeClient&, RunSettings&)> arrange;
        int exitCode;
    };
    const CallOutcome network = CallOutcome::failure(CallOutcome::ExchangeFailed, "could not reach");
    const Case cases[] = {
        {"login refused",
         [&](FakeClient& c, RunSettings&) { c.login = CallOutcome::failure(CallOutcome::Refused, "no"); },
         105},
        {"login unreachable", [&](FakeClient& c, RunSettings&) { c.login = network; }, 105},
        {"password not Base64", [](FakeClient&, RunSettings& s) { s["password"] = "not*base64"; }, 105},
        {"service token", [&](FakeClient& c, RunSettings&) { c.serviceToken = network; }, 105},
        {"job refused",
         [](FakeClient& c, RunSettings&) { c.job = CallOutcome::failure(CallOutcome::Refused, "no"); }, 104},
        {"job id names no file", [](FakeClient& c, RunSettings&) { c.jobId = "../57"; }, 104},
        {"task refused",
         [](FakeClient& c, RunSettings&) { c.task = CallOutcome::failure(CallOutcome::Refused, "no"); }, 104},
        {"no access token",
         [](FakeClient& c, RunSettings&) {
             c.uploads = {CallOutcome::failure(CallOutcome::NoAccessToken, "")};
         },
         101},
        {"file missing",
         [](FakeClient& c, RunSettings&) {
             c.uploads = {CallOutcome::failure(CallOutcome::FileMissing, "")};
         },
         102},
        {"file unreadable",
         [](FakeClient& c, RunSettings&) {
             c.uploads = {CallOutcome::failure(CallOutcome::FileUnreadable, "")};
         },
         103},
        {"http error",
         [](FakeClient& c, RunSettings&) { c.uploads = {CallOutcome::failure(CallOutcome::HttpError, "")}; },
         104},
        {"authentication",
         [](FakeClient& c, RunSettings&) {
             c.uploads = {CallOutcome::failure(CallOutcome::AuthenticationRefused, "")};
         },
         105},
        {"file type",
         [](FakeClient& c, RunSettings&) {
             c.uploads = {CallOutcome::failure(CallOutcome::FileTypeRefused, "")};
         },
         106},
        {"exchange failed", [&](FakeClient& c, RunSettings&) { c.uploads = {network}; }, 107},
        {"other code",
         [](FakeClient& c, RunSettings&) { c.uploads = {CallOutcome::failure(CallOutcome::Refused, "")}; },
         108},
    };
    for (const Case& c : cases) {
        FakeClient fresh;
        // A copy for each case, because the arrange step may overwrite the password and the later
        // cases need the good one.
        RunSettings runSettings = settings;
        c.arrange(fresh, runSettings);
        const WorkflowInput input = inputFor(1, runSettings, 0, pause);
        EXPECT_EQ(runUploadWorkflow(fresh, input), c.exitCode) << c.name << "\n" << lines->all();
        // Holds for failures before the copy is made as well as for those after it.
        EXPECT_EQ(packageFolder(), std::vector<std::string>{"scene.zip"}) << c.name;
        // Compared as std::string, since == on two char pointers would compare addresses. This run
        // must end before any service is contacted.
        if (std::string(c.name) == "password not Base64") {
            EXPECT_TRUE(fresh.calls().empty());
        }
    }
}

// The copy's name is gone before the task is submitted; a copy that cannot be removed ends the run
// with its own line and code, and no task is submitted for it.
TEST_F(UploadWorkflow, TheCopyIsGoneBeforeTheTaskAndOneThatCannotBeRemovedEndsTheRun) {
    std::vector<std::string> atSubmission;
    client.atSubmission = [&] { atSubmission = packageFolder(); };
    EXPECT_EQ(run(), 100) << lines->all();
    EXPECT_EQ(atSubmission, std::vector<std::string>{"scene.zip"});

    // Once the body has left, a folder with a file in it takes the copy's place: no removal of a file
    // takes it away, for any user.
    const fs::path copy = folder / "packages" / "57.zip";
    FakeClient refused;
    refused.duringUpload = [&](std::uint64_t sent) {
        if (sent < 100000) return;
        fs::remove(copy);
        fs::create_directory(copy);
        std::ofstream(copy / "kept.txt") << "kept";
    };
    lines->clear();
    EXPECT_EQ(runUploadWorkflow(refused, inputFor(1, settings, 0, pause)), 103);
    EXPECT_TRUE(lines->hasPrefix("can't remove the scene file copy " + testfiles::text(copy) + ": "))
        << lines->all();
    EXPECT_TRUE(fs::exists(copy / "kept.txt"));
    for (const std::string& call : refused.calls())
        EXPECT_EQ(call.rfind("submit", 0), std::string::npos) << call;
}

TEST_F(UploadWorkflow, RetriesAfterAPauseButNotAfterTheLastAttempt) {
    const CallOutcome failed = CallOutcome::failure(CallOutcome::ExchangeFailed, "did not answer in time");
    client.uploads = {failed, failed, CallOutcome::success()};
    client.reportsKeepUp = true;
    EXPECT_EQ(run(3), 100) << lines->all();
    EXPECT_TRUE(lines->has("uploadScene data failure,try again:0"));
    EXPECT_TRUE(lines->has("uploadScene data failure,try again:1"));
    // The last reported step carries over, so a retry's first chunk, in step 0, is reported as 0.
    std::vector<int> expected;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) expected.push_back(0);
        for (int step = 5; step <= 100; step += 5) expected.push_back(step);
    }
    EXPECT_EQ(joined(client.reports()), joined(expected));

    // A last attempt that fails ends the run at once, with no pause and no "try again".
    FakeClient last;
    last.uploads = {failed};
    lines->clear();
    // A pause after the one and last attempt would last an hour.
    const WorkflowInput input = inputFor(1, settings, 0, std::chrono::hours(1));
    auto ended = std::async(std::launch::async, [&] { return runUploadWorkflow(last, input); });
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        interruption.interrupt(SIGTERM);  // ends the pause, so the test ends too
        FAIL() << "the run paused after its last attempt";
    }
    EXPECT_EQ(ended.get(), 107);
    EXPECT_FALSE(lines->hasPrefix("uploadScene data failure,try again")) << lines->all();
    EXPECT_TRUE(lines->has("uploadScene data failure, no attempts left (1 made)")) << lines->all();
}

TEST_F(UploadWorkflow, AnInterruptionStopsTheClientAndTheReportsAndRemovesTheCopy) {
    client.duringUpload = [this](std::uint64_t sent) {
        // 40960 is the end of the tenth chunk (10 * 4096), a value the progress loop hits exactly.
        if (sent == 40960) interruption.interrupt(SIGTERM);
    };
    // The fake carries on to the end and still answers with success, so it is up to the workflow
    // to notice the interruption and leave out the submission. Three attempts are allowed to show
    // that no retry follows either.
    run(3);
    EXPECT_TRUE(client.interrupted);
    EXPECT_EQ(packageFolder(), std::vector<std::string>{"scene.zip"});
    for (const std::string& call : client.calls())
        EXPECT_EQ(call.rfind("submit", 0), std::string::npos) << call;
    EXPECT_FALSE(lines->hasPrefix("uploadScene data failure,try again"));
}

// A call that failed because the run was interrupted is no failure of its own: the entry says once
// that the run was interrupted.
TEST_F(UploadWorkflow, ACallBrokenOffByAnInterruptionLogsNoFailure) {
    // Interrupted before the run begins; the client must still be told.
    interruption.interrupt(SIGTERM);
    client.login = CallOutcome::failure(CallOutcome::ExchangeFailed, "interrupted");
    // The exit code remains that of a failed login; only the log line is suppressed.
    EXPECT_EQ(run(), 105);
    EXPECT_TRUE(client.interrupted);
    EXPECT_FALSE(lines->hasPrefix("getUserToken failed")) << lines->all();
}

TEST_F(UploadWorkflow, AUserTokenSkipsTheLoginAndATestAccountUsesItsOwnSettings) {
    options.userToken = "given-token";
    EXPECT_EQ(run(), 100);
    // The service token is the first call, which shows that no login was made.
    EXPECT_EQ(client.calls()[0],
              "service token https://render.example/kvx/aaa/oauth2/token?type=0&userToken=given-token");
    EXPECT_EQ(client.submitted.count("username"), 1u);  // from -config, never added by the run

    FakeClient test;
    // Without a given token the login takes place again, and its recorded text shows which key and
    // secret were used.
    options.userToken.clear();
    options.appKey = "only-a-key";  // without its secret: the installed pair is used
    const WorkflowInput input = inputFor(1, settings, 3, pause);
    EXPECT_EQ(runUploadWorkflow(test, input), 100);
    EXPECT_EQ(test.calls()[0],
              "login https://account-test.example/v3/api/oauth2/token tester pass word TESTKEY TESTSECRET");
}

}  // namespace
}  // namespace vantorel
