#ifndef VANTOREL_CLIENT_SERVICEANSWERS_H
#define VANTOREL_CLIENT_SERVICEANSWERS_H

// How the client reads the services' answers, apart from the connections that bring them. Each
// function writes the lines the operation logs about its answer to `logger` and throws a
// Poco::Exception for a malformed or incomplete answer, which the operation turns into its failure
// result. Members are read by the rules of JsonMembers.h; base addresses from an answer must be
// https:// addresses, or the answer counts as malformed.

#include "client/KestrovaClient.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPResponse.h>

#include <string>

namespace vantorel {

// True for status 200; otherwise writes "http status failed: status=%d reason=%s" at error level.
bool statusIsOk(const Poco::Net::HTTPResponse& response, Poco::Logger& logger);

// Account service (render-side answer): when "code" is 0, userToken receives "data"."access_token".
bool readUserTokenAnswer(const std::string& body, Poco::Logger& logger, std::string& userToken);

// Service token answer: when "code" is 0, the members "token", "accessToken", "jobBaseUrl",
// "fileBaseUrl" and "renderBaseUrl" are stored into `session` in this order, each as soon as it is
// read. Codes -1, 1 and 2 are logged with their meaning.
bool readServiceTokenAnswer(const std::string& body, Poco::Logger& logger, ServiceSession& session);

// Job creation: jobId receives "id" as text; the job exists when "id" read as a number is >= 0.
bool readJobAnswer(const std::string& body, Poco::Logger& logger, std::string& jobId);

// Task submission: accepted when the body starts with a number above 0 (leading blanks and a sign
// allowed, digits up to the first other character).
bool taskAccepted(const std::string& body);

// What a file-side operation logs for each refusal code; "%s" stands for the message (and, for
// `otherCode`, the code first).
struct FileAnswerWording {
    const char* authenticationFailed;
    const char* typeNotSupported;
    const char* otherCode;
};
extern const FileAnswerWording uploadAnswerWording;  // direct upload and form upload
extern const FileAnswerWording policyAnswerWording;  // upload policy

// The file-side codes: "success" gives Success (the caller reads "data"), "authentication.failed"
// AuthenticationFailed, "file.type.not.support" FileTypeNotSupported, any other OtherError; every
// refusal reads "message" and logs it as `wording` says.
KestrovaClient::Status fileAnswerStatus(const Poco::JSON::Object::Ptr& answer,
                                        const FileAnswerWording& wording, Poco::Logger& logger);

// Upload answer (both modes): on success fileId receives "data"."fileId", logged as
// "success: fileId=%s".
KestrovaClient::Status readUploadAnswer(const std::string& body, Poco::Logger& logger, std::string& fileId);

// Policy answer: on success the six policy texts of "data" (left empty when "data" is absent),
// logged as "get policy success: accessId=%s".
KestrovaClient::Status readPolicyAnswer(const std::string& body, Poco::Logger& logger,
                                        KestrovaClient::UploadPolicy& policy);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICEANSWERS_H
