#pragma once

// KestrovaClient: every HTTP(S) exchange of the uploader with the account service, the render
// service, the file service and the object-storage bucket.
//
// Usage (one client per run, one thread):
//   InstallSettings install = InstallSettings::load(InstallSettings::defaultPath());  // may throw
//   KestrovaClient client(install);
//   client.readHostConfig(hostAddress, accountEnv);              // config.json beside the executable
//   client.getUserAccessToken(tokenUrl, user, decodePassword(b64), key, secret, userToken);
//   client.getKVXToken(hostAddress + "/kvx/aaa/oauth2/token?type=0&userToken=" +
//                      percentEncode(userToken), userToken);
//   client.postKVXRenderTask(projectName, jobId);
//   client.setProgressCallback([&](std::uint64_t sent, std::uint64_t total) { ... });
//   KestrovaClient::Status status = client.uploadScene(copyPath, fileId);   // or uploadSceneToOSS
//   client.putKVXRenderTask(jobId, fileId, settings, response);
//
// Every operation opens and closes its own connection, logs its outcome under a logger of its own
// name and reports failure only through its result (bool or Status): errors of the HTTP, TLS, JSON
// and file layers, and errors thrown by the progress callable, never escape.
// Ids from the service (job id, file id) are percent-encoded when they are put into a URL.
// Passwords, secrets and tokens are never written to the log.
//
// TLS: constructing a client sets up the process-wide client TLS context (system trust store via
// OpenSSL's default verify paths, so SSL_CERT_FILE/SSL_CERT_DIR are honoured; host name checked;
// TLS 1.2 or later; strong ciphers; a refused certificate fails the operation). Destroying the
// client shuts that set-up down, so only one client should exist at a time.

#include "app/RunSettings.h"
#include "client/InstallSettings.h"
#include "client/PercentEncoding.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantorel {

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

    // Receives (bytes sent so far in this attempt, total bytes of this attempt's body).
    using ProgressCallback = std::function<void(std::uint64_t sent, std::uint64_t total)>;

    // What getPolicy hands to uploadSceneByPolicy. The six service texts are copied unchanged.
    struct UploadPolicy {
        Status status = OtherError;
        std::string host;
        std::string policy;
        std::string objectKey;
        std::string callbackBody;
        std::string signature;
        std::string accessId;
        std::string fileName;  // last component of filePath, UTF-8
        std::string filePath;  // UTF-8
    };

    // Reads the installation settings from install.json beside the executable; when that file is
    // missing or malformed the default addresses stay empty (the program checks install.json
    // itself before it builds a client).
    KestrovaClient();
    explicit KestrovaClient(const InstallSettings& install);
    virtual ~KestrovaClient();

    KestrovaClient(const KestrovaClient&) = delete;
    KestrovaClient& operator=(const KestrovaClient&) = delete;

    // Sets hostAddress to the default render service address, then to "hostAddress" of config.json
    // beside the executable and accountEnv to its "accountEnv". A missing, unreadable or malformed
    // config.json logs "<path> message= can't open" and leaves the default address and the
    // caller's accountEnv.
    void readHostConfig(std::string& hostAddress, int& accountEnv);

    // Takes the callable over; an empty callable switches progress reports off.
    void setProgressCallback(ProgressCallback callback);

    // OAuth2 password grant at the account service. Writes userToken only on success.
    bool getUserAccessToken(const std::string& url, const std::string& userName, const std::string& password,
                            const std::string& appKey, const std::string& appSecret, std::string& userToken);

    // Exchanges the user token (already inside url, as the caller built it) for the service token
    // and base addresses, which the client keeps for the later calls.
    bool getKVXToken(const std::string& url, const std::string& userToken);

    // Creates the render job; jobId receives the answer's "id" text.
    bool postKVXRenderTask(const std::string& projectName, std::string& jobId);

    // Reports the upload percentage; the outcome is only logged.
    void putKVXUploadProgress(const std::string& jobId, int percentage);

    // Submits the render task: every setting but "password" as a JSON string member.
    // response receives the answer body.
    bool putKVXRenderTask(const std::string& jobId, const std::string& fileId, const RunSettings& settings,
                          std::string& response);

    // Upload straight to the file service ("api" mode). filePath is in the local encoding.
    Status uploadScene(std::string filePath, std::string& fileId);

    // Upload as a form post to an object-storage bucket under a fresh policy ("oss" mode).
    Status uploadSceneToOSS(std::string filePath, std::string& fileId);
    UploadPolicy getPolicy(const std::string& filePath);
    Status uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId);

    // Read-only views of the state filled by getKVXToken (for the program and its tests).
    const std::string& fileServiceAddress() const { return fileBaseUrl; }
    const std::string& jobServiceAddress() const { return jobBaseUrl; }
    const std::string& renderServiceAddress() const { return renderBaseUrl; }
    bool hasAccessToken() const { return !accessToken.empty(); }

  private:
    std::string jwtToken;
    std::string accessToken;
    std::string jobBaseUrl;
    std::string fileBaseUrl;
    std::string renderBaseUrl;
    ProgressCallback progressCallback;
    std::string defaultRenderServiceAddress;
};

// Decodes the configured password (standard Base64; blanks and line breaks are skipped).
// Throws Poco::DataFormatException on malformed input.
std::string decodePassword(const std::string& base64Text);

}  // namespace vantorel
