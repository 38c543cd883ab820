#include "app/UploadWorkflow.h"

#include <Poco/Exception.h>

#include <iostream>
#include <memory>
#include <optional>

#include "app/ConsoleProgressBar.h"
#include "app/MainLog.h"
#include "app/PackageCopy.h"
#include "app/PendingConsoleLine.h"
#include "app/UploadProgress.h"
#include "client/KestrovaClient.h"
#include "client/PasswordDecoding.h"
#include "client/ServiceEndpoints.h"
#include "package/TaskPackageReader.h"

namespace vantorel {
namespace {

const std::chrono::milliseconds pauseBetweenAttempts(2000);

// The state of one run, shared by the steps below.
struct Run {
    const WorkflowInput& input;
    KestrovaClient client;
    std::string hostAddress;
    int accountEnv = 0;
    std::string userToken;
    std::string jobId;
    std::optional<PackageCopy> copy;
    std::unique_ptr<ConsoleProgressBar> bar;  // the bar of the attempt in progress
    std::uint64_t lastReportedStep = 0;

    explicit Run(const WorkflowInput& in) : input(in), client(in.install) {
        input.interruption.watchClient(&client);
    }
    ~Run() {
        input.interruption.watchClient(nullptr);
        endBar();
    }

    void endBar() {
        if (!bar) return;
        bar->endLine();
        setPendingConsoleLine({});
        bar.reset();
    }
};

// Returns 0 when the address is known, else the exit code.
int readHostAddress(Run& run) {
    run.hostAddress = run.input.options.serviceAddress;
    if (run.hostAddress.empty() && !run.client.readHostConfig(run.hostAddress, run.accountEnv))
        return logExitCode(KestrovaClient::OtherError);
    return 0;
}

// Returns 0 when the user token is known, else the exit code.
int obtainUserToken(Run& run) {
    run.userToken = run.input.options.userToken;
    if (!run.userToken.empty()) {
        return 0;
    }
    const AccountEnvironmentSettings& account = run.input.install.forAccountEnvironment(run.accountEnv);
    std::string appKey = run.input.options.appKey;
    std::string appSecret = run.input.options.appSecret;
    if (appKey.empty() || appSecret.empty()) {
        appKey = account.appKey;
        appSecret = account.appSecret;
    }
    RunSettings& settings = run.input.settings;
    const std::string userName = settings["username"];
    const auto configured = settings.find("password");
    std::string password;
    try {
        password = decodePassword(configured == settings.end() ? std::string() : configured->second);
    } catch (const Poco::Exception&) {
        // Name the setting, never its value.
        mainLog().error("the setting \"password\" is not valid Base64 text.");
        return KestrovaClient::AuthenticationFailed;
    }
    mainLog().information("getUserToken begin. username=%s appkey=%s", userName, appKey);
    if (!run.client.getUserAccessToken(account.tokenUrl, userName, password, appKey, appSecret,
                                       run.userToken)) {
        mainLog().information("getUserToken failed. username=%s appkey=%s", userName, appKey);
        return KestrovaClient::AuthenticationFailed;
    }
    return 0;
}

int obtainServiceToken(Run& run) {
    mainLog().information("getKVXToken begin.");
    if (!run.client.getKVXToken(serviceTokenUrl(run.hostAddress, run.userToken), run.userToken)) {
        mainLog().information("getKVXToken failed.");
        return KestrovaClient::AuthenticationFailed;
    }
    return 0;
}

int createRenderJob(Run& run) {
    const std::string projectName = run.input.settings["projectname"];
    mainLog().information("ready to create render job");
    if (!run.client.postKVXRenderTask(projectName, run.jobId)) {
        mainLog().information("create render job failure.");
        return KestrovaClient::HttpStatusError;
    }
    // The job id names the package copy, so it must not be able to reach another folder.
    if (!isPlainToken(run.jobId)) {
        mainLog().error("the render job id can't be used as a file name.");
        mainLog().error("create render job failure.");
        return KestrovaClient::HttpStatusError;
    }
    return 0;
}

int readCamerasIntoSettings(Run& run) {
    int cameraVersion = 0;
    const std::string cameras = readCameras(run.input.packagePath, cameraVersion);
    if (!cameras.empty()) {
        run.input.settings["cameras"] = cameras;
        mainLog().information(cameras);
    } else {
        mainLog().error("can't read cameras from CRTask");
    }
    run.input.settings["camera_ver"] = std::to_string(cameraVersion);
    return 0;
}

int copyPackage(Run& run) {
    mainLog().information("start to copy the scene file.");
    try {
        run.copy = copyPackageForUpload(run.input.packagePath, run.jobId, run.input.workingFolder,
                                        [&run] { return run.input.interruption.interrupted(); });
    } catch (const PackageCopyError& error) {
        // A copy cancelled by a request to stop ends with the interruption's own line and code.
        if (error.cancelled) return error.exitCode();
        mainLog().error("%s", std::string(error.what()));
        return logExitCode(error.exitCode());
    }
    run.input.interruption.watchCopy(&*run.copy);
    if (run.copy->madeByRun && !run.copy->ownFolder.empty())
        mainLog().information(
            "the name beside the scene file is taken or its folder is read-only; the copy goes to %s",
            run.copy->ownFolder);
    mainLog().information("success to copy the scene file to %s", run.copy->path);
    return 0;
}

// Each attempt draws a bar of its own on the console and reports its progress to the service.
void installProgressCallbacks(Run& run) {
    run.client.setTransferStartCallback([&run](std::uint64_t total) {
        run.endBar();
        run.bar = std::make_unique<ConsoleProgressBar>(total, "", std::cerr);
        // About one redraw per percent: the size divided by 100, in single precision.
        if (total > 100)
            run.bar->setRedrawCount(static_cast<std::uint64_t>(static_cast<float>(total) / 100.0f));
        run.bar->showTransfer();
        setPendingConsoleLine([&run] { run.bar->endLine(); });
    });
    const std::string jobId = run.jobId;
    run.client.setProgressCallback([&run, jobId](std::uint64_t sent, std::uint64_t total) {
        if (run.bar) run.bar->update(sent);
        const int percentage = progressToReport(sent, total, run.lastReportedStep);
        if (percentage >= 0) run.client.putKVXUploadProgress(jobId, percentage);
    });
}

// Returns 0 when the copy the run made is gone (removed now or already), else the exit code.
int removeCopy(Run& run) {
    if (!run.copy) return 0;
    run.input.interruption.watchCopy(nullptr);
    try {
        removePackageCopy(*run.copy);
    } catch (const Poco::Exception& error) {
        mainLog().error("can't remove the scene file copy %s: %s", run.copy->path, error.displayText());
        run.copy.reset();
        return KestrovaClient::FileCannotOpen;
    }
    run.copy.reset();
    return 0;
}

int submitTask(Run& run, const std::string& fileId) {
    if (const int code = removeCopy(run)) {
        return code;
    }
    run.input.settings["fileId"] = fileId;
    mainLog().information("ready to create render task");
    std::string response;
    if (!run.client.putKVXRenderTask(run.jobId, fileId, run.input.settings, response)) {
        mainLog().information("create render task failure.");
        return KestrovaClient::HttpStatusError;
    }
    return KestrovaClient::Success;
}

int uploadWithRetries(Run& run) {
    int result = KestrovaClient::OtherError;
    for (int attempt = 0; attempt < run.input.attemptLimit; ++attempt) {
        std::string fileId;
        const KestrovaClient::Status status = run.input.options.uploadMode == "api"
                                                  ? run.client.uploadScene(run.copy->path, fileId)
                                                  : run.client.uploadSceneToOSS(run.copy->path, fileId);
        run.endBar();
        result = status;
        if (run.input.interruption.interrupted()) return result;
        if (status == KestrovaClient::Success) {
            return submitTask(run, fileId);
        }
        if (!run.input.interruption.pauseFor(pauseBetweenAttempts)) return result;
        mainLog().information("uploadScene data failure,try again:%d", attempt);
    }
    return result;
}

int uploadAndSubmit(Run& run) {
    installProgressCallbacks(run);
    const int result = uploadWithRetries(run);
    // A failed or interrupted run removes its copy too; the attempts' result stays its result.
    removeCopy(run);
    // An interrupted run ends with its own line and code.
    if (run.input.interruption.interrupted()) return result;
    return logExitCode(result);
}

int runSteps(Run& run) {
    for (int (*step)(Run&) : {readHostAddress, obtainUserToken, obtainServiceToken, createRenderJob,
                              readCamerasIntoSettings, copyPackage, uploadAndSubmit}) {
        if (const int code = step(run)) return code;
        if (run.input.interruption.interrupted()) break;
    }
    return KestrovaClient::OtherError;
}

}  // namespace

int runUploadWorkflow(const WorkflowInput& input) {
    std::unique_ptr<Run> run;
    try {
        run = std::make_unique<Run>(input);
    } catch (const std::exception& error) {
        mainLog().error("can't set up the service client: %s", std::string(error.what()));
        return logExitCode(KestrovaClient::OtherError);
    }
    try {
        return runSteps(*run);
    } catch (const std::exception& error) {
        mainLog().error("the run failed: %s", std::string(error.what()));
        removeCopy(*run);
        return logExitCode(KestrovaClient::OtherError);
    }
}

}  // namespace vantorel
