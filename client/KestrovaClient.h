#ifndef VANTOREL_CLIENT_KESTROVACLIENT_H
#define VANTOREL_CLIENT_KESTROVACLIENT_H

// KestrovaClient: every HTTPS exchange of the uploader with the account service, the render
// service, the file service and the object-storage bucket.
//
// Usage (one client per run, driven from one thread):
//   InstallSettings install = InstallSettings::load(*findSettingsFile("install.json"));  // may throw
//   KestrovaClient client(install);                              // may throw (TLS set-up)
//   client.readHostConfig(hostAddress, accountEnv);              // config.json
//   client.getUserAccessToken(tokenUrl, user, decodePassword(b64), key, secret, userToken);
//   client.getKVXToken(serviceTokenUrl(hostAddress, userToken), userToken);
//   client.postKVXRenderTask(projectName, jobId);
//   client.setTransferStartCallback([&](std::uint64_t total) { ... });
//   client.setProgressCallback([&](std::uint64_t sent, std::uint64_t total) { ... });
//   KestrovaClient::Status status = client.uploadScene(copyPath, fileId);   // or uploadSceneToOSS
//   client.putKVXRenderTask(jobId, fileId, settings, response);
//
// Every operation opens and closes its own connection, logs its outcome under a logger of its own
// name and reports failure only through its result (bool or Status): errors of the HTTP, TLS, JSON
// and file layers, and errors thrown by the callables, never escape. Only https:// addresses are
// used: a base address from an answer that is not one fails that answer, and a request to any
// other address fails before it connects. Passwords, secrets and tokens are never logged.
//
// interrupt() is the one call allowed from another thread: the exchange in progress fails at once
// and every later one fails before it connects.
//
// TLS: constructing a client sets up the process-wide client TLS context (system trust store via
// OpenSSL's default verify paths, so SSL_CERT_FILE/SSL_CERT_DIR are honoured; host name checked;
// TLS 1.2 or later; strong ciphers; a refused certificate fails the operation). Destroying the
// client shuts that set-up down, so only one client should exist at a time.

#include "client/ConnectionInterrupt.h"
#include "client/InstallSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vantorel {

// The settings a render task carries, key to value, sent in key order.
using TaskSettings = std::map<std::string, std::string>;

// What the service-token exchange gives the client for every later call.
struct ServiceSession {
    std::string jwtToken;       // bearer credential of the render job calls
    std::string accessToken;    // bearer credential of the file service; empty: not authenticated
    std::string jobBaseUrl;     // base address of the render job calls
    std::string fileBaseUrl;    // base address of the file service
    std::string renderBaseUrl;  // render base address the service announces (kept, not used)
};

class KestrovaClient {
  public:
    // Result codes of the upload operations; also the program's exit codes.
    enum Status : std::int32_t {
        Success = 100,
        TokenError = 101,
        FileNotExists = 102,
        FileCannotOpen = 103,
        HttpStatusError = 104,
        AuthenticationFailed = 105,
        FileTypeNotSupported = 106,
        RequestException = 107,
        OtherError = 108,
    };

    // Receives (bytes sent so far in this attempt, total bytes of this attempt's body) after every
    // 4096-byte chunk.
    using ProgressCallback = std::function<void(std::uint64_t sent, std::uint64_t total)>;
    // Receives the total bytes of an attempt's body once, before its first byte is sent.
    using TransferStartCallback = std::function<void(std::uint64_t total)>;

    // What getPolicy hands to uploadSceneByPolicy. The six service texts are copied unchanged.
    struct UploadPolicy {
        Status status = OtherError;
        std::string host;
        std::string policy;
        std::string objectKey;
        std::string callbackBody;
        std::string signature;
        std::string accessId;
        std::string fileName;  // the name the service is told (UTF-8)
        std::string filePath;  // the path as given
    };

    // Sets up TLS and takes the default addresses of `install`. Throws Poco::Exception when the TLS
    // context cannot be set up.
    explicit KestrovaClient(const InstallSettings& install);
    virtual ~KestrovaClient();

    KestrovaClient(const KestrovaClient&) = delete;
    KestrovaClient& operator=(const KestrovaClient&) = delete;

    // Sets hostAddress to the default render service address, then reads config.json (the first
    // found beside the executable, in the user's or the system's settings folder; the log says
    // which): "hostAddress" (trailing "/" dropped) and "accountEnv" are read each on its own; a
    // missing or bad "accountEnv" means 0, a missing "hostAddress" keeps the default, and each
    // such problem is logged. A file that cannot be opened logs "<path> message= can't open" and
    // leaves accountEnv as the caller passed it; with none found, the path beside the executable is
    // named. Returns false (and logs why) only when
    // "hostAddress" is not an https:// address, which must not be used.
    bool readHostConfig(std::string& hostAddress, int& accountEnv);

    // Take the callables over; an empty callable switches its reports off.
    void setProgressCallback(ProgressCallback callback);
    void setTransferStartCallback(TransferStartCallback callback);

    // OAuth2 password grant at the account service. Writes userToken only on success.
    bool getUserAccessToken(const std::string& url, const std::string& userName, const std::string& password,
                            const std::string& appKey, const std::string& appSecret, std::string& userToken);

    // Exchanges the user token for the service tokens and base addresses (kept for the later
    // calls); url is serviceTokenUrl(hostAddress, userToken). Members read before a failure keep
    // their new values.
    bool getKVXToken(const std::string& url, const std::string& userToken);

    // Creates the render job; jobId receives the answer's "id" text.
    bool postKVXRenderTask(const std::string& projectName, std::string& jobId);

    // Reports the upload percentage; the outcome is only logged.
    void putKVXUploadProgress(const std::string& jobId, int percentage);

    // Submits the render task: every setting but "password" as a JSON string member.
    // response receives the answer body.
    bool putKVXRenderTask(const std::string& jobId, const std::string& fileId, const TaskSettings& settings,
                          std::string& response);

    // Upload straight to the file service ("api" mode). The file is opened by filePath as given;
    // the service is told its last component as UTF-8.
    Status uploadScene(std::string filePath, std::string& fileId);

    // Upload as a form post to an object-storage bucket under a fresh policy ("oss" mode).
    Status uploadSceneToOSS(std::string filePath, std::string& fileId);
    UploadPolicy getPolicy(const std::string& filePath);
    Status uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId);

    // Thread-safe: stops the exchange in progress and fails every later one.
    void interrupt() { connectionInterrupt.interrupt(); }

  private:
    ServiceSession session;
    ProgressCallback progressCallback;
    TransferStartCallback transferStartCallback;
    std::string defaultRenderServiceAddress;
    ConnectionInterrupt connectionInterrupt;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_KESTROVACLIENT_H
