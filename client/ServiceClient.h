#ifndef VANTOREL_CLIENT_SERVICECLIENT_H
#define VANTOREL_CLIENT_SERVICECLIENT_H

// The calls an upload run makes to the services, one by one, with the hooks an upload reports its
// transfer through and the connections that may be opened ahead. UploadConversation drives them in
// a run's order (and owns the hooks, the progress reports and the look-ahead); KestrovaClient makes
// them over the network; tests put a fake in its place.
//
// Each call reports what happened as a CallOutcome and logs it under a logger of its own name;
// nothing it meets (network, TLS, answer or file errors, errors of the callables) escapes it.

#include "client/CallOutcome.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vantorel {

// The settings a render task carries, key to value, sent in key order.
using TaskSettings = std::map<std::string, std::string>;

class ServiceClient {
  public:
    // After every 4096-byte chunk of an upload: (bytes sent so far in this attempt, total bytes of
    // this attempt's body).
    using ProgressCallback = std::function<void(std::uint64_t sent, std::uint64_t total)>;
    // Once per attempt, before its first byte: the total bytes of the attempt's body.
    using TransferStartCallback = std::function<void(std::uint64_t total)>;
    // Once per attempt, after its last byte and before its answer is read.
    using BodySentCallback = std::function<void()>;

    // A call whose connection may be opened before it is made (see openConnectionEarly).
    enum class NextCall { ServiceToken, RenderJob, DirectUpload, UploadPolicy, ProgressReport, TaskSubmission };

    virtual ~ServiceClient() = default;

    // OAuth2 password grant at the account service's token endpoint `url`. userToken is written
    // only on success.
    virtual CallOutcome getUserAccessToken(const std::string& url, const std::string& userName,
                                           const std::string& password, const std::string& appKey,
                                           const std::string& appSecret, std::string& userToken) = 0;
    // Exchanges the user token for the service tokens and base addresses, which the client keeps for
    // the later calls; `url` is serviceTokenUrl(render service address, userToken).
    virtual CallOutcome getKVXToken(const std::string& url, const std::string& userToken) = 0;
    // Creates the render job; jobId receives the answer's "id" text.
    virtual CallOutcome postKVXRenderTask(const std::string& projectName, std::string& jobId) = 0;
    // Reports the upload percentage; the outcome is only logged. May be called from another thread
    // while an upload runs.
    virtual void putKVXUploadProgress(const std::string& jobId, int percentage) = 0;
    // Submits the render task: every setting but "password" as a JSON string member. response
    // receives the answer body.
    virtual CallOutcome putKVXRenderTask(const std::string& jobId, const std::string& fileId,
                                         const TaskSettings& settings, std::string& response) = 0;

    // Uploads the file at filePath (opened as given) under the name uploadName (UTF-8): straight to
    // the file service ("api" mode), or as a form post to an object-storage bucket under a fresh
    // policy ("oss" mode). fileId is written only on success.
    virtual CallOutcome uploadScene(const std::string& filePath, const std::string& uploadName,
                                    std::string& fileId) = 0;
    virtual CallOutcome uploadSceneToOSS(const std::string& filePath, const std::string& uploadName,
                                         std::string& fileId) = 0;

    // The upload's observers; an empty callable switches its reports off. They run on the uploading
    // thread; what they throw ends the attempt as a failed exchange.
    virtual void setProgressCallback(ProgressCallback callback) = 0;
    virtual void setTransferStartCallback(TransferStartCallback callback) = 0;
    virtual void setBodySentCallback(BodySentCallback callback) = 0;

    // Starts opening, in the background, a connection that a later call of this kind will take, so
    // that call need not wait for it; at most `ahead` are kept open or opening for the kind. `url` is
    // the service token's URL for ServiceToken; for RenderJob the address the job calls are expected
    // at before the service token's answer names it (the render service's own): the connection
    // serves the job's creation only when the named address has the same host and port. Unused
    // otherwise. Requests are unchanged; a
    // connection that goes unused is closed unused. May be called from another thread while an
    // upload runs (the progress reports do).
    virtual void openConnectionEarly(NextCall call, const std::string& url = {}, std::size_t ahead = 1) = 0;

    // Any thread: the call in progress fails at once and every later one fails before it connects.
    virtual void interrupt() = 0;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICECLIENT_H
