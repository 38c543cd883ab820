#include "client/ServiceAnswers.h"

#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"

#include <Poco/Exception.h>

#include <cstdlib>

namespace vantorel {

namespace {

std::string readAddress(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    std::string address = json::readText(object, name);
    if (!isHttpsAddress(address)) throw Poco::DataFormatException("not an https:// address", name);
    return address;
}

void logServiceTokenRefusal(Poco::Logger& logger, int code, const std::string& message) {
    const char* meaning = code == -1  ? "an error occurred"
                          : code == 1 ? "no client credential"
                          : code == 2 ? "no right granted"
                                      : nullptr;
    if (meaning) logger.information(std::string(meaning) + ". code=%d, message=%s", code, message);
}

}  // namespace

const FileAnswerWording uploadAnswerWording{"authentication.failed: message=%s",
                                            "file.type.not.support,message=%s", "%s,message=%s"};
const FileAnswerWording policyAnswerWording{"authentication.failed", "file.type.not.support,message=%s",
                                            "%s,message=%s"};

bool statusIsOk(const Poco::Net::HTTPResponse& response, Poco::Logger& logger) {
    if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK) return true;
    logger.error("http status failed: status=%d reason=%s", static_cast<int>(response.getStatus()),
                 response.getReason());
    return false;
}

bool readUserTokenAnswer(const std::string& body, Poco::Logger& logger, std::string& userToken) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    if (code != 0) {
        logger.information("failed: code=%d, message=%s", code, json::readText(answer, "message"));
        return false;
    }
    userToken = json::readText(json::readObject(answer, "data"), "access_token");
    logger.information("success: user token obtained");
    return true;
}

bool readServiceTokenAnswer(const std::string& body, Poco::Logger& logger, ServiceSession& session) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    const std::string message = json::readText(answer, "message");
    if (code != 0) {
        logServiceTokenRefusal(logger, code, message);
        return false;
    }
    session.jwtToken = json::readText(answer, "token");
    session.accessToken = json::readText(answer, "accessToken");
    session.jobBaseUrl = readAddress(answer, "jobBaseUrl");
    session.fileBaseUrl = readAddress(answer, "fileBaseUrl");
    session.renderBaseUrl = readAddress(answer, "renderBaseUrl");
    logger.information("success: service token obtained");
    return true;
}

bool readJobAnswer(const std::string& body, Poco::Logger& logger, std::string& jobId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    jobId = json::readText(answer, "id");
    const std::int64_t id = json::readInt64(answer, "id");
    if (id >= 0) {
        logger.information("success: jobId = %?d", id);
        return true;
    }
    logger.information("failed: message = %s", json::readText(answer, "message"));
    return false;
}

bool taskAccepted(const std::string& body) { return std::strtoll(body.c_str(), nullptr, 10) > 0; }

KestrovaClient::Status fileAnswerStatus(const Poco::JSON::Object::Ptr& answer,
                                        const FileAnswerWording& wording, Poco::Logger& logger) {
    const std::string code = json::readText(answer, "code");
    if (code == "success") return KestrovaClient::Success;
    const std::string message = json::readText(answer, "message");
    if (code == "authentication.failed") {
        logger.error(wording.authenticationFailed, message);
        return KestrovaClient::AuthenticationFailed;
    }
    if (code == "file.type.not.support") {
        logger.error(wording.typeNotSupported, message);
        return KestrovaClient::FileTypeNotSupported;
    }
    logger.error(wording.otherCode, code, message);
    return KestrovaClient::OtherError;
}

KestrovaClient::Status readUploadAnswer(const std::string& body, Poco::Logger& logger, std::string& fileId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const KestrovaClient::Status status = fileAnswerStatus(answer, uploadAnswerWording, logger);
    if (status != KestrovaClient::Success) return status;
    fileId = json::readText(json::readObject(answer, "data"), "fileId");
    logger.information("success: fileId=%s", fileId);
    return status;
}

KestrovaClient::Status readPolicyAnswer(const std::string& body, Poco::Logger& logger,
                                        KestrovaClient::UploadPolicy& policy) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const KestrovaClient::Status status = fileAnswerStatus(answer, policyAnswerWording, logger);
    if (status != KestrovaClient::Success) return status;
    Poco::JSON::Object::Ptr data = json::readObject(answer, "data");
    if (!data.isNull()) {
        policy.host = readAddress(data, "host");
        policy.policy = json::readText(data, "policy");
        policy.accessId = json::readText(data, "accessId");
        policy.signature = json::readText(data, "signature");
        policy.callbackBody = json::readText(data, "callbackBody");
        policy.objectKey = json::readText(data, "objectKey");
    }
    logger.information("get policy success: accessId=%s", policy.accessId);
    return status;
}

}  // namespace vantorel
