#ifndef VANTOREL_CLIENT_UPLOADCONVERSATION_H
#define VANTOREL_CLIENT_UPLOADCONVERSATION_H

// The calls of one upload run, as the uploader makes them one after the other (login, service
// token, render job, upload attempts, task submission), with what the client does on its own around
// them:
// - each call's connection opens while the call before it is under way: the service token's, the
//   render job's and the upload's during the login; the upload's and the first progress reports'
//   while the job is created; the task submission's as an upload under a policy begins, once the
//   upload's last byte has been handed over, and again once the body has left (see
//   ServiceClient::openConnectionEarly);
// - an upload's progress is reported to the render service at each 5 % step
//   (putKVXUploadProgress), from a worker of its own, in order, each on a connection opened a few
//   ahead, so the transfer never waits for a report, nor the reading of its answer; the reports
//   still due once the body has left are reduced to the newest (see ProgressReporter), and every
//   report of an attempt is made before upload() returns.
// The caller sees an upload's transfer only through an UploadObserver.
//
// Driven from one thread; interrupt() from any.

#include "client/ProgressReporter.h"
#include "client/ServiceClient.h"
#include "client/UploadObserver.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace vantorel {

class UploadConversation {
  public:
    // How the package goes to the service: straight to the file service ("api"), or as a form post
    // to an object-storage bucket under a policy ("oss").
    enum class UploadMode { Direct, ObjectStorage };

    // `client` must outlive the conversation. `renderAddress` is the render service's base address:
    // the service token is asked for there, and the job calls are expected there until the service
    // token's answer names their address.
    UploadConversation(ServiceClient& client, UploadMode mode, std::string renderAddress);
    // Stops the reports not begun and waits for the one under way.
    ~UploadConversation();
    UploadConversation(const UploadConversation&) = delete;
    UploadConversation& operator=(const UploadConversation&) = delete;

    // The calls of ServiceClient, each with the connections opened ahead of the next.
    CallOutcome logIn(const std::string& tokenUrl, const std::string& userName, const std::string& password,
                      const std::string& appKey, const std::string& appSecret, std::string& userToken);
    CallOutcome getServiceToken(const std::string& userToken);
    CallOutcome createJob(const std::string& projectName, std::string& jobId);
    // One upload attempt of the file at filePath under uploadName, its progress reported for the job
    // `jobId` (the steps reported are counted across the attempts for one job). `observer` is told
    // of the transfer; what it throws ends the attempt as a failed exchange. Returns once the
    // upload's answer has been read and every report of the attempt made.
    CallOutcome upload(const std::string& jobId, const std::string& filePath, const std::string& uploadName,
                       UploadObserver& observer, std::string& fileId);
    CallOutcome submitTask(const std::string& jobId, const std::string& fileId, const TaskSettings& settings,
                           std::string& response);

    // Starts opening the upload's first connection now, for a caller that begins with the service
    // token and the upload (logIn and createJob open it on their own).
    void openUploadConnectionEarly();

    // Any thread: the call in progress fails at once, every later one before it connects, and the
    // reports not begun are dropped.
    void interrupt();

  private:
    void report(int percentage);

    ServiceClient& client;
    const UploadMode mode;
    const std::string renderAddress;
    std::mutex jobMutex;        // the worker reads the job id
    std::string reportedJobId;  // the job the reports are for
    std::uint64_t lastReportedStep = 0;
    ProgressReporter reporter;  // last: its worker uses the members above
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADCONVERSATION_H
