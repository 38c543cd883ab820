#include "client/UploadConversation.h"

#include "client/ServiceEndpoints.h"
#include "client/UploadProgress.h"

namespace vantorel {

namespace {

using NextCall = ServiceClient::NextCall;

}  // namespace

UploadConversation::UploadConversation(ServiceClient& client, UploadMode mode, std::string renderAddress)
    : client(client),
      mode(mode),
      renderAddress(std::move(renderAddress)),
      reporter([this](int percentage) { report(percentage); }) {}

UploadConversation::~UploadConversation() = default;

void UploadConversation::openUploadConnectionEarly() {
    client.openConnectionEarly(mode == UploadMode::Direct ? NextCall::DirectUpload : NextCall::UploadPolicy);
}

CallOutcome UploadConversation::logIn(const std::string& tokenUrl, const std::string& userName,
                                      const std::string& password, const std::string& appKey,
                                      const std::string& appSecret, std::string& userToken) {
    // The service token is asked for next: its connection opens while the login is under way, and
    // so do the render job's, on the render service's host, where the job calls usually are, and the
    // upload's, at the installed file service address (the token's answer names both addresses too
    // late for their connections to open in time; where it names others, they open then).
    client.openConnectionEarly(NextCall::ServiceToken, renderAddress);
    client.openConnectionEarly(NextCall::RenderJob, renderAddress);
    openUploadConnectionEarly();
    return client.getUserAccessToken(tokenUrl, userName, password, appKey, appSecret, userToken);
}

CallOutcome UploadConversation::getServiceToken(const std::string& userToken) {
    return client.getKVXToken(serviceTokenUrl(renderAddress, userToken), userToken);
}

CallOutcome UploadConversation::createJob(const std::string& projectName, std::string& jobId) {
    // The upload's first connection (unless one to the same address is open already) and the first
    // progress reports' open while the job is created.
    openUploadConnectionEarly();
    openFirstReportConnections(client);
    return client.postKVXRenderTask(projectName, jobId);
}

CallOutcome UploadConversation::upload(const std::string& jobId, const std::string& filePath,
                                       const std::string& uploadName, UploadObserver& observer,
                                       std::string& fileId) {
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        if (jobId != reportedJobId) lastReportedStep = 0;
        reportedJobId = jobId;
    }
    client.setTransferStartCallback([this, &observer](std::uint64_t total) {
        openFirstReportConnections(client);
        observer.transferStarted(total);
    });
    client.setProgressCallback([this, &observer](std::uint64_t sent, std::uint64_t total) {
        observer.progress(sent, total);
        const int percentage = progressToReport(sent, total, lastReportedStep);
        if (percentage >= 0) reporter.add(percentage);
        // The whole body has been handed over: the task's connection opens while the rest of it
        // leaves (the send buffer can hold all of a small body) and the answer is awaited.
        if (sent == total) client.openConnectionEarly(NextCall::TaskSubmission);
    });
    client.setBodySentCallback([this] {
        // The answer is awaited at once; the newest report still due goes out meanwhile.
        reporter.finishTransfer();
        // Needed next when the upload is accepted: it opens while the answer is awaited (unless it
        // opened when the last byte was handed over and is still open).
        client.openConnectionEarly(NextCall::TaskSubmission);
    });
    // Under a policy the body starts only after the policy's answer and the bucket connection's
    // set-up, three round trips from now; the task's connection (two) opens now, so it is ready by
    // the time the upload is answered. Opened only once the body is handed over it would keep the
    // task waiting for a round trip less the body's time.
    if (mode == UploadMode::ObjectStorage) client.openConnectionEarly(NextCall::TaskSubmission);
    const CallOutcome outcome = mode == UploadMode::Direct
                                    ? client.uploadScene(filePath, uploadName, fileId)
                                    : client.uploadSceneToOSS(filePath, uploadName, fileId);
    client.setTransferStartCallback({});
    client.setProgressCallback({});
    client.setBodySentCallback({});
    // The reports of a transfer that broke off go out before anything else is said or sent.
    reporter.waitUntilMade();
    return outcome;
}

CallOutcome UploadConversation::submitTask(const std::string& jobId, const std::string& fileId,
                                           const TaskSettings& settings, std::string& response) {
    return client.putKVXRenderTask(jobId, fileId, settings, response);
}

void UploadConversation::interrupt() {
    client.interrupt();
    reporter.stop();
}

void UploadConversation::report(int percentage) {
    std::string jobId;
    {
        std::lock_guard<std::mutex> lock(jobMutex);
        jobId = reportedJobId;
    }
    makeProgressReport(client, jobId, percentage);
}

}  // namespace vantorel
