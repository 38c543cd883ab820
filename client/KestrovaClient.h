#ifndef VANTOREL_CLIENT_KESTROVACLIENT_H
#define VANTOREL_CLIENT_KESTROVACLIENT_H

// KestrovaClient: every HTTPS exchange of the uploader with the account service, the render
// service, the file service and the object-storage bucket.
//
// Usage: a run drives the client through an UploadConversation, which adds the progress reports
// (made from a worker of its own) and the connections opened ahead:
//   KestrovaClient client({fileServiceAddress, apiServiceAddress, *currentProxySettings()});  // TLS may throw
//   UploadConversation calls(client, UploadConversation::UploadMode::Direct, hostAddress);
//   calls.logIn(tokenUrl, user, decodePassword(b64), key, secret, userToken);
//   calls.getServiceToken(userToken);
//   calls.createJob(projectName, jobId);
//   CallOutcome uploaded = calls.upload(jobId, copyPath, jobId + ".zip", observer, fileId);
//   calls.submitTask(jobId, fileId, settings, response);
// Any number of clients may exist in one process, each with its own connections and TLS context.
//
// Every operation makes its exchange on a connection of its own (possibly opened early, see
// openConnectionEarly), logs its outcome under a logger of its own name and reports it as a
// CallOutcome: errors of the HTTP, TLS, JSON and file layers and of the callables never escape.
// Only https:// addresses are used: a base address from an answer that is not one fails that
// answer, and a request to any other address fails before it connects. Connections go through the
// proxy the settings name, with TLS end to end. Every wait is bounded (the operation's time-outs,
// and at most two minutes and 1 MiB for a whole answer) and stops at once on interrupt().
// Passwords, secrets and tokens are never logged, nor echoed from an answer.
//
// TLS: each client makes its connections under a client TLS context of its own (system trust store
// via OpenSSL's default verify paths, so SSL_CERT_FILE/SSL_CERT_DIR are honoured; host name checked;
// TLS 1.2 or later; strong ciphers; a refused certificate fails the operation; see
// ClientTlsContext), so clients in one process, at once or one after another, leave each other's
// connections alone.

#include "client/Connections.h"
#include "client/ProxySettings.h"
#include "client/ServiceClient.h"
#include "client/ServiceText.h"

#include <cstdint>
#include <string>

namespace Poco {
class Logger;
}

namespace vantorel {

// What a client starts with.
class HttpExchange;
class UploadBody;
struct TransferObserver;

struct ClientSettings {
    std::string fileServiceAddress;  // the file service, until the service token names one
    std::string apiServiceAddress;   // the render base address, until the service token names one
    ProxySettings proxy;             // the proxy connections go through (none: direct)
    std::uint64_t uploadRateLimit = 0;  // bytes per second of an upload's body; 0: as fast as it goes
};

// What the service-token exchange gives the client for every later call.
struct ServiceSession {
    std::string jwtToken;       // bearer credential of the render job calls
    std::string accessToken;    // bearer credential of the file service; empty: not authenticated
    std::string jobBaseUrl;     // base address of the render job calls
    std::string fileBaseUrl;    // base address of the file service
    std::string renderBaseUrl;  // render base address the service announces (kept, not used)
};

class KestrovaClient : public ServiceClient {
  public:
    // What getPolicy hands to uploadSceneByPolicy. The six service texts are copied unchanged.
    struct UploadPolicy {
        CallOutcome outcome = CallOutcome::failure(CallOutcome::Refused, "no policy");
        std::string host;
        std::string policy;
        std::string objectKey;
        std::string callbackBody;
        std::string signature;
        std::string accessId;
        std::string fileName;  // the name the service is told (UTF-8)
        std::string filePath;  // the path as given
    };

    // Sets up the client's TLS context. Throws Poco::Exception when it cannot be set up.
    explicit KestrovaClient(ClientSettings settings);
    ~KestrovaClient() override;

    KestrovaClient(const KestrovaClient&) = delete;
    KestrovaClient& operator=(const KestrovaClient&) = delete;

    CallOutcome getUserAccessToken(const std::string& url, const std::string& userName,
                                   const std::string& password, const std::string& appKey,
                                   const std::string& appSecret, std::string& userToken) override;
    // Members read before a failure keep their new values.
    CallOutcome getKVXToken(const std::string& url, const std::string& userToken) override;
    CallOutcome postKVXRenderTask(const std::string& projectName, std::string& jobId) override;
    void putKVXUploadProgress(const std::string& jobId, int percentage) override;
    CallOutcome putKVXRenderTask(const std::string& jobId, const std::string& fileId,
                                 const TaskSettings& settings, std::string& response) override;

    CallOutcome uploadScene(const std::string& filePath, const std::string& uploadName,
                            std::string& fileId) override;
    CallOutcome uploadSceneToOSS(const std::string& filePath, const std::string& uploadName,
                                 std::string& fileId) override;
    UploadPolicy getPolicy(const std::string& filePath, const std::string& uploadName);
    CallOutcome uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId);
    // sendUploadBody, with the body paced to uploadRateLimit when there is one.
    CallOutcome sendPacedUploadBody(HttpExchange& exchange, UploadBody& body, const TransferObserver& observer,
                                    Poco::Logger& logger, std::string& fileId);

    void setProgressCallback(ProgressCallback callback) override;
    void setTransferStartCallback(TransferStartCallback callback) override;
    void setBodySentCallback(BodySentCallback callback) override;

    void openConnectionEarly(NextCall call, const std::string& url = {}, std::size_t ahead = 1) override;
    void interrupt() override { connections.interrupt(); }

  private:
    ServiceSession session;
    std::uint64_t uploadRateLimit = 0;  // from ClientSettings
    ProgressCallback progressCallback;
    TransferStartCallback transferStartCallback;
    BodySentCallback bodySentCallback;
    SecretList secrets;
    Connections connections;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_KESTROVACLIENT_H
