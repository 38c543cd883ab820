#include "app/UploadWorkflow.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "app/ConsoleProgressBar.h"
#include "app/EarlyPackageCopy.h"
#include "app/ExitCode.h"
#include "app/MainLog.h"
#include "app/PackageCopy.h"
#include "app/ConsoleOutput.h"
#include "client/OperationGuard.h"
#include "client/PasswordDecoding.h"
#include "client/ServiceEndpoints.h"
#include "client/UploadConversation.h"
#include "package/TaskPackageReader.h"
#include "platform/FileIdentity.h"

namespace vantorel {
namespace {

using ConsoleLock = std::lock_guard<std::recursive_mutex>;

UploadConversation::UploadMode uploadModeOf(const OptionValues& options) {
    return options.uploadMode == "api" ? UploadConversation::UploadMode::Direct
                                       : UploadConversation::UploadMode::ObjectStorage;
}

// The state of one run, shared by the steps below.
struct Run {
    UploadConversation calls;
    const WorkflowInput& input;
    std::string userToken;
    std::string jobId;
    std::string fileId;  // the uploaded package's, once uploaded
    CopyTracker copyTracker;
    std::unique_ptr<EarlyPackageCopy> earlyCopy;  // the copy's bytes, copied while the job is made
    std::optional<PackageCopy> copy;
    std::optional<platform::FileVersion> uploadVersion;  // the file uploaded, as it was once ready
    std::unique_ptr<ConsoleProgressBar> bar;             // the bar of the attempt in progress
    int attempt = 0;                                     // the upload attempt under way, counted from 1
    ConsoleOutput ownConsole{std::clog};                 // when the caller gave none

    Run(ServiceClient& client, const WorkflowInput& input)
        : calls(client, uploadModeOf(input.options), input.hostAddress), input(input) {
        input.interruption.watchCalls(&calls);
        // Watched before the copy is begun, so an end at any moment of it removes what was made.
        input.interruption.watchCopy(&copyTracker);
    }
    ~Run() {
        input.interruption.watchCopy(nullptr);
        input.interruption.watchCalls(nullptr);
        endBar();
    }

    ConsoleOutput& console() { return input.console != nullptr ? *input.console : ownConsole; }

    RunEvents& events() const {
        static RunEvents none;
        return input.events != nullptr ? *input.events : none;
    }

    void endBar() {
        ConsoleLock lock(console().mutex());
        if (!bar) return;
        bar->endLine();
        console().setPendingLine({});
        bar.reset();
    }
};

// Logs that a call of the run failed, unless the run was interrupted: then the call failed only
// because the interruption broke it off, and the entry says in one line that the run was interrupted.
void logCallFailure(const Run& run, const std::string& line) {
    if (!run.input.interruption.interrupted()) mainLog().information(line);
}

// How many cameras the cameras JSON text lists (one object each).
std::uint64_t cameraCount(const std::string& cameras) {
    return static_cast<std::uint64_t>(std::count(cameras.begin(), cameras.end(), '{'));
}

// Each step below returns success to go on, or why the run ends there (which exitCodeForFailedStep
// turns into the run's exit code). Every step logs its own failure.

Status obtainUserToken(Run& run) {
    run.userToken = run.input.options.userToken;
    if (!run.userToken.empty()) return Status::success();
    const AccountEnvironmentSettings& account = run.input.install.forAccountEnvironment(run.input.accountEnv);
    std::string appKey = run.input.options.appKey;
    std::string appSecret = run.input.options.appSecret;
    if (appKey.empty() || appSecret.empty()) {
        appKey = account.appKey;
        appSecret = account.appSecret;
    }
    RunSettings& settings = run.input.settings;
    const std::string userName = settings["username"];
    // Logging in without a name is refused by the account service anyway; say what to give instead.
    if (userName.empty()) {
        mainLog().error(
            "no credentials: give a user token with -t, or a user name and password with -config "
            "\"username=...;password=...\" (the password in Base64). Nothing is sent.");
        return Status::failure(Status::SettingInvalid, "no credentials");
    }
    const auto configured = settings.find("password");
    std::string password;
    try {
        password = decodePassword(configured == settings.end() ? std::string() : configured->second);
    } catch (const Poco::Exception&) {
        // Name the setting, never its value.
        mainLog().error("the setting \"password\" of -config is not valid Base64 text.");
        return Status::failure(Status::SettingInvalid, "the password setting is not Base64");
    }
    mainLog().information("getUserToken begin. username=%s appkey=%s", userName, appKey);
    run.events().stepBegun("login");
    const Status loggedIn =
        run.calls.logIn(account.tokenUrl, userName, password, appKey, appSecret, run.userToken);
    run.events().stepEnded("login", loggedIn.succeeded());
    if (!loggedIn.succeeded())
        logCallFailure(run, Poco::format("getUserToken failed. username=%s appkey=%s", userName, appKey));
    return loggedIn;
}

Status obtainServiceToken(Run& run) {
    mainLog().information("getKVXToken begin.");
    run.events().stepBegun("serviceToken");
    const Status obtained = run.calls.getServiceToken(run.userToken);
    run.events().stepEnded("serviceToken", obtained.succeeded());
    if (!obtained.succeeded()) logCallFailure(run, "getKVXToken failed.");
    return obtained;
}

Status createRenderJob(Run& run) {
    const std::string projectName = run.input.settings["projectname"];
    mainLog().information("ready to create render job");
    run.events().stepBegun("job");
    if (const Status created = run.calls.createJob(projectName, run.jobId); !created.succeeded()) {
        run.events().stepEnded("job", false);
        logCallFailure(run, "create render job failure.");
        return created;
    }
    // The job id names the package copy, so it must not be able to reach another folder.
    if (!isPlainToken(run.jobId)) {
        run.events().stepEnded("job", false);
        mainLog().error("the render job id can't be used as a file name.");
        mainLog().error("create render job failure.");
        return Status::failure(Status::Refused, "the render job id can't be used as a file name");
    }
    run.events().stepEnded("job", true, "jobId", run.jobId);
    return Status::success();
}

Status readCamerasIntoSettings(Run& run) {
    run.events().stepBegun("cameras");
    const Result<TaskCameras> read = readCameras(run.input.packagePath);
    const std::string cameras = read.succeeded() ? read->json : std::string();
    const int cameraVersion = read.succeeded() ? read->version : 0;
    run.events().stepEnded("cameras", !cameras.empty(), "count", cameraCount(cameras));
    if (!cameras.empty()) {
        run.input.settings["cameras"] = cameras;
        mainLog().information(cameras);
    } else {
        mainLog().error("can't read cameras from CRTask");
    }
    run.input.settings["camera_ver"] = std::to_string(cameraVersion);
    return Status::success();
}

Status copyPackageOnce(Run& run);

Status copyPackage(Run& run) {
    run.events().stepBegun("copy");
    const Status copied = copyPackageOnce(run);
    run.events().stepEnded("copy", copied.succeeded());
    return copied;
}

Status copyPackageOnce(Run& run) {
    mainLog().information("start to copy the scene file.");
    const std::unique_ptr<platform::UnnamedCopy> prepared = run.earlyCopy->take();
    const auto interrupted = [&run] { return run.input.interruption.interrupted(); };
    Result<PackageCopy> copy = copyPackageForUpload(run.input.packagePath, run.jobId, run.input.workingFolder,
                                                    run.copyTracker, interrupted, prepared.get());
    if (!copy.succeeded()) {
        // A copy cancelled by a request to stop ends with the interruption's own line and code.
        if (copy.status().kind != Status::Cancelled) mainLog().error("%s", copy.status().message);
        return copy.status();
    }
    run.copy = std::move(*copy);
    run.uploadVersion = platform::versionOf(run.copy->path);
    if (!run.copy->madeByRun) {
        mainLog().information("the scene file is named after the job already; it is uploaded in place: %s",
                              run.copy->path);
        return Status::success();
    }
    if (!run.copy->ownFolder.empty())
        mainLog().information(
            "the copy can't be made beside the scene file (the name is taken, or its folder is read-only "
            "or full); the copy goes to %s",
            run.copy->ownFolder);
    mainLog().information("success to copy the scene file to %s", run.copy->path);
    return Status::success();
}

// Each attempt draws a bar of its own on the console and tells the caller's events how far it got;
// the client reports the progress to the service on its own.
class AttemptDisplay : public UploadObserver {
  public:
    explicit AttemptDisplay(Run& run) : run(run) {}

    void transferStarted(std::uint64_t total) override {
        run.events().transferStarted(run.attempt, total);
        ConsoleLock lock(run.console().mutex());
        run.endBar();
        run.bar = std::make_unique<ConsoleProgressBar>(total, "", std::cerr);
        // The size divided by 100, in single precision: a drawing every 100 KiB of 4 KiB chunks at most,
        // and the bar itself draws at most about ten times a second.
        if (total > 100)
            run.bar->setRedrawCount(static_cast<std::uint64_t>(static_cast<float>(total) / 100.0f));
        run.bar->showTransfer();
        run.console().setPendingLine([shown = &run] { shown->bar->endLine(); });
    }
    void progress(std::uint64_t sent, std::uint64_t total) override {
        {
            ConsoleLock lock(run.console().mutex());
            if (run.bar) run.bar->update(sent);
        }
        run.events().progress(sent, total);
    }

  private:
    Run& run;
};

// Success when the copy the run made is gone (removed now or already).
Status removeCopy(Run& run) {
    if (!run.copy) return Status::success();
    const Status removal = run.copyTracker.remove();
    const std::string path = run.copy->path;
    run.copy.reset();
    if (!removal.succeeded())
        mainLog().error("can't remove the scene file copy %s: %s", path, removal.message);
    return removal;
}

Status submitTask(Run& run) {
    run.input.settings["fileId"] = run.fileId;
    mainLog().information("ready to create render task");
    std::string response;
    run.events().stepBegun("task");
    const Status submitted = run.calls.submitTask(run.jobId, run.fileId, run.input.settings, response);
    run.events().stepEnded("task", submitted.succeeded());
    if (!submitted.succeeded()) logCallFailure(run, "create render task failure.");
    return submitted;
}

// True when the file to upload is still the one that was ready before the first attempt: a package
// uploaded in place may be rewritten or cut short by another program, and a retry must not send a
// fragment of it as the package.
bool uploadFileUnchanged(const Run& run) {
    if (run.uploadVersion && platform::versionOf(run.copy->path) == run.uploadVersion) return true;
    mainLog().error("the package changed while it was being uploaded: %s", run.copy->path);
    return false;
}

// The upload's attempts; on success run.fileId is the uploaded file's id.
Status uploadWithRetries(Run& run) {
    const std::string uploadName = run.jobId + ".zip";
    CallOutcome outcome;
    AttemptDisplay display(run);
    for (int attempt = 0; attempt < run.input.attemptLimit; ++attempt) {
        if (!uploadFileUnchanged(run))
            return Status::failure(Status::FileUnreadable, "the package changed while it was being uploaded");
        std::string fileId;
        run.attempt = attempt + 1;
        // Returns once every progress report of the attempt has been made.
        outcome = run.calls.upload(run.jobId, run.copy->path, uploadName, display, fileId);
        run.endBar();
        if (run.input.interruption.interrupted()) break;
        if (outcome.succeeded()) {
            run.events().uploaded(fileId);
            run.fileId = fileId;
            return outcome;
        }
        const bool retry = outcome.worthRetrying && attempt + 1 < run.input.attemptLimit;
        run.events().attemptFailed(attempt + 1, outcome.message, retry, run.input.pauseBetweenAttempts);
        if (!outcome.worthRetrying) {
            mainLog().error("uploadScene data failure; another attempt would meet the same answer (%d made)",
                            attempt + 1);
            break;
        }
        if (attempt + 1 == run.input.attemptLimit) {
            mainLog().error("uploadScene data failure, no attempts left (%d made)", run.input.attemptLimit);
            break;
        }
        if (!run.input.interruption.pauseFor(run.input.pauseBetweenAttempts)) break;
        mainLog().information("uploadScene data failure,try again:%d", attempt);
    }
    return outcome;
}

// The run's steps in order, each with the name its failure is judged by.
struct Step {
    RunStep name;
    Status (*run)(Run&);
};
constexpr Step runStepsInOrder[] = {
    {RunStep::Login, obtainUserToken},  {RunStep::ServiceToken, obtainServiceToken},
    {RunStep::Job, createRenderJob},    {RunStep::Cameras, readCamerasIntoSettings},
    {RunStep::Copy, copyPackage},       {RunStep::Upload, uploadWithRetries},
    {RunStep::CopyRemoval, removeCopy}, {RunStep::Task, submitTask},
};

int runSteps(Run& run) {
    for (const Step& step : runStepsInOrder) {
        if (const Status done = step.run(run); !done.succeeded())
            return exitCodeForFailedStep(step.name, done);
        // The caller ends an interrupted run with the interruption's own code.
        if (run.input.interruption.interrupted()) return ExitCode::OtherError;
    }
    return ExitCode::Success;
}

}  // namespace

int runUploadWorkflow(ServiceClient& client, const WorkflowInput& input) {
    Run run(client, input);
    run.earlyCopy = std::make_unique<EarlyPackageCopy>(input.packagePath,
                                                       [&input] { return input.interruption.interrupted(); });
    try {
        const int code = runSteps(run);
        // An interruption may come right after the copy was made, before the upload began.
        removeCopy(run);
        return code;
    } catch (const std::exception& error) {
        mainLog().error("the run failed: %s", errorDisplayText(error));
        removeCopy(run);
        return ExitCode::OtherError;
    }
}

}  // namespace vantorel
