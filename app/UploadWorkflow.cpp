#include "app/UploadWorkflow.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Format.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>
#include <Poco/Thread.h>

#include "app/PackageCopy.h"
#include "app/UploadProgress.h"
#include "client/PercentEncoding.h"
#include "package/TaskPackageReader.h"

namespace vantorel {
namespace {

const long pauseBetweenAttemptsMs = 2000;

Poco::Logger& mainLog() { return Poco::Logger::get("Main"); }

// The state of one run, shared by the steps below.
struct Run {
    const WorkflowInput& input;
    KestrovaClient client;
    std::string hostAddress;
    int accountEnv = 0;
    std::string userToken;
    std::string jobId;
    std::string copyPath;
    bool packageIsTheCopy = false;  // the package already carries the job's name
    std::uint64_t lastReportedStep = 0;

    explicit Run(const WorkflowInput& in) : input(in), client(in.install) {}
};

void readHostAddress(Run& run) {
    run.hostAddress = run.input.options.serviceAddress;
    if (run.hostAddress.empty()) {
        run.client.readHostConfig(run.hostAddress, run.accountEnv);
    }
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
    const std::string url =
        run.hostAddress + "/kvx/aaa/oauth2/token?type=0&userToken=" + percentEncode(run.userToken);
    if (!run.client.getKVXToken(url, run.userToken)) {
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

void readCamerasIntoSettings(Run& run) {
    int cameraVersion = 0;
    const std::string cameras = readCameras(run.input.packagePath, cameraVersion);
    if (!cameras.empty()) {
        run.input.settings["cameras"] = cameras;
        mainLog().information(cameras);
    } else {
        mainLog().error("can't read cameras from CRTask");
    }
    run.input.settings["camera_ver"] = std::to_string(cameraVersion);
}

int copyPackage(Run& run) {
    mainLog().information("start to copy the scene file.");
    run.copyPath = copyPathFor(run.input.packagePath, run.jobId);
    try {
        Poco::File package(run.input.packagePath);
        if (!package.exists()) {
            mainLog().error("the scene file does not exist: %s", run.input.packagePath);
            return KestrovaClient::FileNotExists;
        }
        // A package that already has the copy's name is uploaded as it is: copying it onto itself
        // would empty it, and removing "the copy" would remove the package.
        run.packageIsTheCopy = Poco::Path(run.copyPath).absolute().toString() ==
                               Poco::Path(run.input.packagePath).absolute().toString();
        if (!run.packageIsTheCopy) {
            copyPackageFile(run.input.packagePath, run.copyPath);
        }
    } catch (const Poco::Exception& error) {
        mainLog().error("can't copy the scene file to %s: %s", run.copyPath, error.displayText());
        return KestrovaClient::FileCannotOpen;
    }
    mainLog().information("success to copy the scene file to %s", run.copyPath);
    return 0;
}

void installProgressCallback(Run& run) {
    KestrovaClient& client = run.client;
    std::uint64_t& lastReportedStep = run.lastReportedStep;
    const std::string jobId = run.jobId;
    client.setProgressCallback([&client, &lastReportedStep, jobId](std::uint64_t sent, std::uint64_t total) {
        const int percentage = progressToReport(sent, total, lastReportedStep);
        if (percentage >= 0) {
            client.putKVXUploadProgress(jobId, percentage);
        }
    });
}

// Returns 0 when the copy is gone (removed now or already), else the exit code.
int removeCopy(Run& run) {
    if (run.packageIsTheCopy) {
        return 0;
    }
    try {
        Poco::File copy(run.copyPath);
        if (copy.exists()) {
            copy.remove();
        }
    } catch (const Poco::Exception& error) {
        mainLog().error("can't remove the scene file copy %s: %s", run.copyPath, error.displayText());
        return KestrovaClient::FileCannotOpen;
    }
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
                                                  ? run.client.uploadScene(run.copyPath, fileId)
                                                  : run.client.uploadSceneToOSS(run.copyPath, fileId);
        result = status;
        if (status == KestrovaClient::Success) {
            return submitTask(run, fileId);
        }
        Poco::Thread::sleep(pauseBetweenAttemptsMs);
        mainLog().information("uploadScene data failure,try again:%d", attempt);
    }
    return result;
}

int logExitCode(int code) {
    mainLog().information("exit code: %d", code);
    return code;
}

}  // namespace

int runUploadWorkflow(const WorkflowInput& input) {
    Run run(input);
    readHostAddress(run);
    for (int (*step)(Run&) : {obtainUserToken, obtainServiceToken, createRenderJob}) {
        if (const int code = step(run)) {
            return code;
        }
    }
    readCamerasIntoSettings(run);
    if (const int code = copyPackage(run)) {
        return logExitCode(code);
    }
    installProgressCallback(run);
    return logExitCode(uploadWithRetries(run));
}

}  // namespace vantorel
