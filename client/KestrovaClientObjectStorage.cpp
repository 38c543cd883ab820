/*
 * Uploads a scene straight to object storage in two steps. getPolicy checks the file and asks the
 * file service for a signed permission, then uploadSceneByPolicy posts the file as a multipart
 * form to the host that answer names. An UploadPolicy carries the texts, the file name and the
 * status from one step to the next, so a failure in the first becomes the result of the second.
 * accessToken and fileBaseUrl come from getKVXToken, which must run first.
 */
#include "client/KestrovaClient.h"

#include "client/FileServiceUpload.h"
#include "client/HttpExchange.h"
#include "client/JsonMembers.h"
#include "client/MultipartFormBody.h"
#include "client/OperationGuard.h"
#include "client/UploadFile.h"

#include <Poco/Logger.h>
#include <Poco/Net/HTTPMessage.h>

namespace vantorel {

namespace {

// The steps share one logger name, so the lines of an upload stay together in the log.
const char* const loggerName = "uploadSceneToOSS";
// Timespan takes seconds and microseconds: 300 * 1000 microseconds are 0.3 seconds for the small
// policy request.
const Poco::Timespan policyTimeout(0, 300 * 1000);
// 30000 seconds, or 8 hours 20 minutes, leaves room for a large scene on a slow line.
const Poco::Timespan formUploadTimeout(30000, 0);

// Takes the six texts of a successful policy answer; absent "data" leaves them empty.
void readPolicyData(const Poco::JSON::Object::Ptr& data, KestrovaClient::UploadPolicy& policy) {
    if (data.isNull()) return;
    // If a read fails part way, the texts already taken stay in the policy, but its status becomes
    // RequestException and uploadSceneByPolicy does not use them.
    policy.host = json::readText(data, "host");
    policy.policy = json::readText(data, "policy");
    policy.accessId = json::readText(data, "accessId");
    policy.signature = json::readText(data, "signature");
    policy.callbackBody = json::readText(data, "callbackBody");
    policy.objectKey = json::readText(data, "objectKey");
}

// The code is a word here, not a number as in the token answers. Two refusals have a status of
// their own; any other code becomes OtherError, with the code itself kept in the log.
KestrovaClient::Status interpretPolicyAnswer(const std::string& body, KestrovaClient::UploadPolicy& policy) {
    Poco::Logger& logger = Poco::Logger::get(loggerName);
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    std::string code = json::readText(answer, "code");
    if (code == "success") {
        readPolicyData(json::readObject(answer, "data"), policy);
        logger.information("get policy success: accessId=%s", policy.accessId);
        return KestrovaClient::Success;
    }
    std::string message = json::readText(answer, "message");
    if (code == "authentication.failed") {
        logger.error("authentication.failed");
        return KestrovaClient::AuthenticationFailed;
    }
    if (code == "file.type.not.support") {
        logger.error("file.type.not.support,message=%s", message);
        return KestrovaClient::FileTypeNotSupported;
    }
    logger.error("%s,message=%s", code, message);
    return KestrovaClient::OtherError;
}

// The signature was computed over the policy text, so both must go out exactly as received. The
// status field asks the storage service for 200 on success in place of its default 204. For
// scene.zip the disposition reads attachment;filename=scene.zip.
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

}  // namespace

// No check is needed between the steps, because uploadSceneByPolicy returns a failed policy's
// status unchanged. The guard here also covers what happens outside the two inner ones, such as
// copying the policy.
KestrovaClient::Status KestrovaClient::uploadSceneToOSS(std::string filePath, std::string& fileId) {
    return guardOperation([&] { return uploadSceneByPolicy(getPolicy(filePath), fileId); }, RequestException,
                          [](const std::string& error) {
                              Poco::Logger::get(loggerName)
                                  .error("KestrovaClient::uploadSceneToOSS failed: exception = %s", error);
                          });
}

// The tests run from cheap to costly: token, then file, then network, so a missing file is
// reported without a connection. The guarded steps fill policy by reference and their result
// becomes its status.
KestrovaClient::UploadPolicy KestrovaClient::getPolicy(const std::string& filePath) {
    Poco::Logger& logger = Poco::Logger::get(loggerName);
    UploadPolicy policy;
    policy.status = guardOperation(
        [&] {
            if (accessToken.empty()) {
                logger.error("token error");
                return TokenError;
            }
            std::string utf8Path = localPathToUtf8(filePath);
            UploadFileState state = checkUploadFile(utf8Path);
            if (state == UploadFileState::Missing) {
                logger.error("file no exists " + utf8Path);
                return FileNotExists;
            }
            if (state == UploadFileState::NotReadableFile) {
                logger.error("file can't open " + utf8Path);
                return FileCannotOpen;
            }
            // Set before the request, so both are filled even if the service refuses. For
            // /data/scene.zip the name is scene.zip, which goes to the file service and later into
            // the form, while the full path is used to open the file.
            policy.fileName = lastPathComponent(utf8Path);
            policy.filePath = utf8Path;
            HttpExchange exchange(withNameParameter(fileBaseUrl + "/upload/policy", policy.fileName),
                                  Transport::AlwaysHttps, Poco::Net::HTTPRequest::HTTP_GET,
                                  Poco::Net::HTTPMessage::HTTP_1_1, policyTimeout);
            exchange.request().setContentType("application/octet-stream");
            // The file service takes accessToken; jwtToken belongs to the job calls.
            exchange.request().set("authorization", "Bearer " + accessToken);
            exchange.sendHeaderOnly();
            logger.information("get policy authorization request");
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logger.error("get policy failed: http status error: status=%d reason=%s",
                             static_cast<int>(response.getStatus()), response.getReason());
                return HttpStatusError;
            }
            // Parsed inside the guard, so a body that is not valid JSON ends as RequestException.
            return interpretPolicyAnswer(exchange.readBody(), policy);
        },
        RequestException,
        [&](const std::string& error) {
            logger.error("KestrovaClient::getPolicy failed: exception = %s", error);
        });
    return policy;
}

// Call it with the result of getPolicy. A policy whose status is not Success is handed back at
// once, with no connection made and fileId unchanged.
KestrovaClient::Status KestrovaClient::uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId) {
    if (policy.status != Success) return policy.status;
    Poco::Logger& logger = Poco::Logger::get(loggerName);
    return guardOperation(
        [&] {
            // A fresh boundary for every request; the body is streamed from the file.
            MultipartFormBody form(MultipartFormBody::makeBoundary(), formFields(policy), "file",
                                   policy.fileName, policy.filePath);
            // The header must announce the same boundary the form writes between its parts, or the
            // receiver cannot split the body; it is therefore taken from the form and not made a
            // second time.
            std::string boundary = form.boundary();
            HttpExchange exchange(policy.host, Transport::AlwaysHttps, Poco::Net::HTTPRequest::HTTP_POST,
                                  Poco::Net::HTTPMessage::HTTP_1_1, formUploadTimeout);
            logger.information("start upload file %s to destination %s", policy.filePath, policy.host);
            // Set by hand: the value starts with a blank and the boundary is not quoted.
            exchange.request().set("Content-Type", " multipart/form-data; boundary=" + boundary);
            // The status of the transfer is the result of the whole upload, and the fileId it
            // yields is what putKVXRenderTask needs next.
            return sendUploadBody(exchange, form, progressCallback, loggerName, fileId);
        },
        RequestException,
        [&](const std::string& error) {
            logger.error("KestrovaClient::uploadSceneByPolicy failed: exception = %s", error);
        });
}

}  // namespace vantorel
