#ifndef VANTOREL_CLIENT_SERVICEANSWERS_H
#define VANTOREL_CLIENT_SERVICEANSWERS_H

// How the client reads the services' answers, apart from the connections that bring them. Each
// function writes the lines the operation logs about its answer to `logger` (the service's own texts
// escaped and cleared of the run's secrets) and throws a Poco::Exception for a malformed or
// incomplete answer, which the operation turns into a failed exchange. Members are read by the
// rules of JsonMembers.h; base addresses from an answer must be https:// addresses, or the answer
// counts as malformed.

#include "client/CallOutcome.h"
#include "client/ExchangeError.h"
#include "client/HttpExchange.h"
#include "client/KestrovaClient.h"
#include "client/ServiceText.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPResponse.h>

#include <string>

namespace vantorel {

// Success for status 200. Otherwise an HttpError, after the line `format` (with "%d" for the status
// and "%s" for the reason phrase, e.g. "http status failed: status=%d reason=%s") followed by
// " host=" and `peer` (when given), for a redirect " location=" and its Location (it is not
// followed, and the outcome is not worth retrying), and " message=" and the service's own words
// found in `answerStart` (the start of the answer body), when it has any (at most 200 characters),
// at error level.
CallOutcome statusOutcome(const Poco::Net::HTTPResponse& response, const std::string& answerStart,
                          Poco::Logger& logger, const SecretList& secrets,
                          const char* format = "http status failed: status=%d reason=%s",
                          const std::string& peer = {});

// Receives the answer's status line and headers and decides as statusOutcome, reading the start of
// the body of an answer that is not 200.
CallOutcome receiveAnswerStatus(HttpExchange& exchange, Poco::Logger& logger, const SecretList& secrets,
                                const char* format = "http status failed: status=%d reason=%s");

// Reads the answer's body and gives it to `read`; an answer that `read` finds malformed (it throws a
// Poco::Exception) fails the exchange with an ExchangeError that names the host that sent it.
template <typename Read>
CallOutcome readAnswerFrom(HttpExchange& exchange, Read&& read) {
    const std::string body = exchange.readBody();
    try {
        return read(body);
    } catch (const Poco::Exception& error) {
        throw ExchangeError("the answer from " + exchange.peer() + " is malformed: " + error.message());
    }
}

// Account service (render-side answer): when "code" is 0, userToken receives "data"."access_token".
CallOutcome readUserTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                std::string& userToken);

// Service token answer: when "code" is 0, the members "token", "accessToken", "jobBaseUrl",
// "fileBaseUrl" and "renderBaseUrl" are stored into `session` in this order, each as soon as it is
// read. Other codes are refusals, logged with their meaning.
CallOutcome readServiceTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                   ServiceSession& session);

// Job creation: jobId receives "id" as text; the job exists when "id" read as a number is >= 0.
CallOutcome readJobAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                          std::string& jobId);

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
// AuthenticationRefused, "file.type.not.support" FileTypeRefused, any other Refused; every refusal
// reads "message" and logs it as `wording` says.
CallOutcome fileAnswerOutcome(const Poco::JSON::Object::Ptr& answer, const FileAnswerWording& wording,
                              Poco::Logger& logger, const SecretList& secrets);

// Upload answer (both modes): on success fileId receives "data"."fileId", logged as
// "success: fileId=%s".
CallOutcome readUploadAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                             std::string& fileId);

// Policy answer: on success the six policy texts of "data" (left empty when "data" is absent),
// logged as "get policy success: accessId=%s".
CallOutcome readPolicyAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                             KestrovaClient::UploadPolicy& policy);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_SERVICEANSWERS_H
