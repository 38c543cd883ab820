#include "client/KestrovaClient.h"

#include "client/HostConfig.h"
#include "client/HttpExchange.h"
#include "client/MultipartFormBody.h"
#include "client/OperationGuard.h"
#include "client/ServiceAddress.h"
#include "client/ServiceAnswers.h"
#include "client/ServiceEndpoints.h"
#include "client/SettingsFiles.h"
#include "client/TlsClientSetup.h"
#include "client/UploadExchange.h"
#include "client/UploadFileName.h"
#include "platform/ExecutablePath.h"
#include "platform/FileProbe.h"

#include <Poco/Base64Encoder.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPMessage.h>

#include <memory>
#include <sstream>

namespace vantorel {

namespace {

using Poco::Net::HTTPMessage;
using Poco::Net::HTTPRequest;

// Render-side calls keep the HTTP layer's own time-outs; the file side sets its own.
const std::optional<Poco::Timespan> defaultTimeouts;
const Poco::Timespan fileServiceTimeout(3, 0);
const Poco::Timespan policyTimeout(0, 300 * 1000);
const Poco::Timespan formUploadTimeout(30000, 0);
const char* const objectStorageLogger = "uploadSceneToOSS";

// The failure line of the render-side calls when an exchange throws.
auto logRequestFailure(Poco::Logger& logger) {
    return [&logger](const std::string& error) { logger.error("request failed. exception = %s", error); };
}

std::string basicCredential(const std::string& appKey, const std::string& appSecret) {
    std::ostringstream text;
    Poco::Base64Encoder encoder(text, Poco::BASE64_URL_ENCODING);
    encoder.rdbuf()->setLineLength(0);
    encoder << appKey << ':' << appSecret;
    encoder.close();
    return "Basic " + text.str();
}

std::string passwordGrantForm(const std::string& userName, const std::string& password) {
    return "grant_type=password&username=" + percentEncode(userName) + "&password=" + percentEncode(password);
}

std::string compactJson(const Poco::JSON::Object& object) {
    std::ostringstream text;
    object.stringify(text, 0);
    return text.str();
}

// Every setting but "password", in key order, each value as a JSON string.
std::string taskBody(const TaskSettings& settings) {
    Poco::JSON::Object task;
    for (const auto& [key, value] : settings)
        if (key != "password") task.set(key, value);
    return compactJson(task);
}

// A render-side job call: HTTP/1.0, JSON content type and the service token.
std::unique_ptr<HttpExchange> jobRequest(const std::string& url, const std::string& method,
                                         const std::string& jwtToken, ConnectionInterrupt& interrupt) {
    auto exchange =
        std::make_unique<HttpExchange>(url, method, HTTPMessage::HTTP_1_0, defaultTimeouts, &interrupt);
    exchange->request().setContentType("application/json");
    exchange->request().set("authorization", "Bearer " + jwtToken);
    return exchange;
}

MultipartFormBody::Fields formFields(const KestrovaClient::UploadPolicy& policy) {
    return {
        {"key", policy.objectKey},
        {"name", policy.fileName},
        {"Content-Disposition", "attachment;filename=" + policy.fileName},
        {"success_action_status", "200"},
        {"OSSAccessKeyId", policy.accessId},
        {"policy", policy.policy},
        {"Signature", policy.signature},
        {"callback", policy.callbackBody},
    };
}

// The checks both uploads make before any request, with each operation's wording of the file
// problems; Success when the file can be sent.
KestrovaClient::Status checkBeforeUpload(const std::string& accessToken, const std::string& path,
                                         Poco::Logger& logger, const char* missingFormat,
                                         const char* unreadableFormat) {
    if (accessToken.empty()) {
        logger.error("token error");
        return KestrovaClient::TokenError;
    }
    switch (platform::probeReadableFile(path)) {
        case platform::FileState::Missing:
            logger.error(missingFormat, path);
            return KestrovaClient::FileNotExists;
        case platform::FileState::NotReadableFile:
            logger.error(unreadableFormat, path);
            return KestrovaClient::FileCannotOpen;
        case platform::FileState::Readable:
            break;
    }
    return KestrovaClient::Success;
}

}  // namespace

KestrovaClient::KestrovaClient(const InstallSettings& install) {
    try {
        setUpClientTls();
    } catch (...) {
        shutDownClientTls();
        throw;
    }
    session.fileBaseUrl = install.fileServiceAddress;
    session.renderBaseUrl = install.apiServiceAddress;
    defaultRenderServiceAddress = install.renderServiceAddress;
}

KestrovaClient::~KestrovaClient() { shutDownClientTls(); }

bool KestrovaClient::readHostConfig(std::string& hostAddress, int& accountEnv) {
    Poco::Logger& logger = Poco::Logger::get("readHostConfig");
    hostAddress = defaultRenderServiceAddress;
    const std::optional<std::string> found = findSettingsFile("config.json");
    const std::string path = found.value_or(platform::executableFolder() + "config.json");
    const HostConfig config = readHostConfigFile(path);
    if (found && config.file != HostConfig::File::CannotOpen)
        logger.information("host configuration: %s", path);
    if (config.file == HostConfig::File::CannotOpen) {
        logger.error("%s message= can't open", path);
        return true;
    }
    if (config.file == HostConfig::File::NotAnObject) {
        logger.error("%s message= not a JSON object (%s); using the installed settings", path,
                     config.problem);
        return true;
    }
    if (!config.hostAddress) {
        logger.error("%s message= no text \"hostAddress\"; using the installed render service address", path);
    } else if (!isHttpsAddress(*config.hostAddress)) {
        logger.error("%s message= \"hostAddress\" is not an https:// address", path);
        return false;
    } else {
        hostAddress = *config.hostAddress;
    }
    accountEnv = config.accountEnv.value_or(0);
    if (!config.accountEnv) logger.error("%s message= no number \"accountEnv\"; using 0 (production)", path);
    return true;
}

void KestrovaClient::setProgressCallback(ProgressCallback callback) {
    progressCallback = std::move(callback);
}

void KestrovaClient::setTransferStartCallback(TransferStartCallback callback) {
    transferStartCallback = std::move(callback);
}

bool KestrovaClient::getUserAccessToken(const std::string& url, const std::string& userName,
                                        const std::string& password, const std::string& appKey,
                                        const std::string& appSecret, std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getUserToken");
    return guardOperation(
        [&] {
            HttpExchange exchange(url, HTTPRequest::HTTP_POST, HTTPMessage::HTTP_1_0, defaultTimeouts,
                                  &connectionInterrupt);
            exchange.request().setContentType("application/x-www-form-urlencoded");
            if (!appKey.empty() && !appSecret.empty())
                exchange.request().set("authorization", basicCredential(appKey, appSecret));
            exchange.sendWithBody(passwordGrantForm(userName, password));
            if (!statusIsOk(exchange.receive(), Poco::Logger::get("getUserAccessToken"))) return false;
            return readUserTokenAnswer(exchange.readBody(), logger, userToken);
        },
        false, logRequestFailure(logger));
}

bool KestrovaClient::getKVXToken(const std::string& url, const std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getKVXToken");
    return guardOperation(
        [&] {
            HttpExchange exchange(url, HTTPRequest::HTTP_GET, HTTPMessage::HTTP_1_0, defaultTimeouts,
                                  &connectionInterrupt);
            exchange.request().setContentType("application/json");
            exchange.request().set("authorization", "bearer " + userToken);
            exchange.sendHeaderOnly();
            if (!statusIsOk(exchange.receive(), logger)) return false;
            return readServiceTokenAnswer(exchange.readBody(), logger, session);
        },
        false, logRequestFailure(logger));
}

bool KestrovaClient::postKVXRenderTask(const std::string& projectName, std::string& jobId) {
    Poco::Logger& logger = Poco::Logger::get("postKVXRenderTask");
    return guardOperation(
        [&] {
            auto exchange = jobRequest(createJobUrl(session.jobBaseUrl), HTTPRequest::HTTP_POST,
                                       session.jwtToken, connectionInterrupt);
            logger.information("start postKVXRenderTask request.");
            Poco::JSON::Object job;
            job.set("name", projectName);
            exchange->sendWithBody(compactJson(job));
            if (!statusIsOk(exchange->receive(), logger)) return false;
            return readJobAnswer(exchange->readBody(), logger, jobId);
        },
        false, logRequestFailure(logger));
}

void KestrovaClient::putKVXUploadProgress(const std::string& jobId, int percentage) {
    Poco::Logger& logger = Poco::Logger::get("putKVXUploadProgress");
    guardOperation(
        [&] {
            auto exchange = jobRequest(uploadProgressUrl(session.jobBaseUrl, jobId, percentage),
                                       HTTPRequest::HTTP_PUT, session.jwtToken, connectionInterrupt);
            exchange->sendWithBody("");
            return statusIsOk(exchange->receive(), logger);
        },
        false, logRequestFailure(logger));
}

bool KestrovaClient::putKVXRenderTask(const std::string& jobId, const std::string& fileId,
                                      const TaskSettings& settings, std::string& response) {
    Poco::Logger& logger = Poco::Logger::get("putKVXRenderTask");
    return guardOperation(
        [&] {
            auto exchange = jobRequest(submitTaskUrl(session.jobBaseUrl, jobId, fileId),
                                       HTTPRequest::HTTP_PUT, session.jwtToken, connectionInterrupt);
            exchange->sendWithBody(taskBody(settings));
            if (!statusIsOk(exchange->receive(), logger)) return false;
            response = exchange->readBody();
            if (!taskAccepted(response)) return false;
            logger.information("success: jobId=%s, fileId=%s", jobId, fileId);
            return true;
        },
        false, logRequestFailure(logger));
}

KestrovaClient::Status KestrovaClient::uploadScene(std::string filePath, std::string& fileId) {
    Poco::Logger& logger = Poco::Logger::get("uploadScene");
    return guardOperation(
        [&] {
            const Status checked = checkBeforeUpload(session.accessToken, filePath, logger,
                                                     "file %s no exists", "file %s can't open");
            if (checked != Success) return checked;
            std::unique_ptr<FileUploadBody> body;
            try {
                body = std::make_unique<FileUploadBody>(filePath);
            } catch (const Poco::OpenFileException&) {
                // Removed or locked since the check.
                logger.error("file %s can't open", filePath);
                return FileCannotOpen;
            }
            HttpExchange exchange(directUploadUrl(session.fileBaseUrl, uploadNameOf(filePath)),
                                  HTTPRequest::HTTP_PUT, HTTPMessage::HTTP_1_1, fileServiceTimeout,
                                  &connectionInterrupt);
            exchange.request().setContentType("application/octet-stream");
            exchange.request().set("authorization", "Bearer " + session.accessToken);
            logger.information("start upload file %s:", filePath);
            return sendUploadBody(exchange, *body, {transferStartCallback, progressCallback}, logger, fileId);
        },
        RequestException, [&](const std::string& error) { logger.error("failed: exception = %s", error); });
}

KestrovaClient::Status KestrovaClient::uploadSceneToOSS(std::string filePath, std::string& fileId) {
    return guardOperation([&] { return uploadSceneByPolicy(getPolicy(filePath), fileId); }, RequestException,
                          [](const std::string& error) {
                              Poco::Logger::get(objectStorageLogger)
                                  .error("KestrovaClient::uploadSceneToOSS failed: exception = %s", error);
                          });
}

KestrovaClient::UploadPolicy KestrovaClient::getPolicy(const std::string& filePath) {
    Poco::Logger& logger = Poco::Logger::get(objectStorageLogger);
    UploadPolicy policy;
    policy.status = guardOperation(
        [&] {
            const Status checked = checkBeforeUpload(session.accessToken, filePath, logger,
                                                     "file no exists %s", "file can't open %s");
            if (checked != Success) return checked;
            policy.fileName = uploadNameOf(filePath);
            policy.filePath = filePath;
            HttpExchange exchange(uploadPolicyUrl(session.fileBaseUrl, policy.fileName),
                                  HTTPRequest::HTTP_GET, HTTPMessage::HTTP_1_1, policyTimeout,
                                  &connectionInterrupt);
            exchange.request().setContentType("application/octet-stream");
            exchange.request().set("authorization", "Bearer " + session.accessToken);
            exchange.sendHeaderOnly();
            logger.information("get policy authorization request");
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logger.error("get policy failed: http status error: status=%d reason=%s",
                             static_cast<int>(response.getStatus()), response.getReason());
                return HttpStatusError;
            }
            return readPolicyAnswer(exchange.readBody(), logger, policy);
        },
        RequestException,
        [&](const std::string& error) {
            logger.error("KestrovaClient::getPolicy failed: exception = %s", error);
        });
    return policy;
}

KestrovaClient::Status KestrovaClient::uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId) {
    if (policy.status != Success) return policy.status;
    Poco::Logger& logger = Poco::Logger::get(objectStorageLogger);
    return guardOperation(
        [&] {
            // A fresh boundary for every request; the body is streamed from the file.
            MultipartFormBody form(MultipartFormBody::makeBoundary(), formFields(policy), "file",
                                   policy.fileName, policy.filePath);
            logger.information("start upload file %s to destination %s", policy.filePath, policy.host);
            HttpExchange exchange(policy.host, HTTPRequest::HTTP_POST, HTTPMessage::HTTP_1_1,
                                  formUploadTimeout, &connectionInterrupt);
            // Set by hand: the value starts with a blank and the boundary is not quoted.
            exchange.request().set("Content-Type", " multipart/form-data; boundary=" + form.boundary());
            return sendUploadBody(exchange, form, {transferStartCallback, progressCallback}, logger, fileId);
        },
        RequestException,
        [&](const std::string& error) {
            logger.error("KestrovaClient::uploadSceneByPolicy failed: exception = %s", error);
        });
}

}  // namespace vantorel
