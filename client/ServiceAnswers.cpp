/*
 * Turns the services' HTTP status and JSON bodies into CallOutcomes and log lines.
 * receiveAnswerStatus settles the HTTP status and leaves the body of a 200 answer unread; the read
 * functions then parse such a body, look at its code or id and copy the wanted members into the
 * caller's variable. Refusals go through logged, so the log line and the outcome carry the same
 * text. Malformed answers leave as exceptions instead, possibly after some members were stored.
 */
#include "client/ServiceAnswers.h"

#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <cstdlib>

namespace vantorel {

namespace {

// The longest service text a failure line quotes, and how much of an error answer is read for it.
const std::size_t longestQuotedReason = 200;
const std::size_t errorAnswerReadLimit = 16 * 1024;

// A base address from an answer: one that could not be used safely makes the answer malformed.
std::string readAddress(const Poco::JSON::Object::Ptr& object, const std::string& name,
                        bool queryAllowed = false) {
    // Throwing here keeps a bad address from being stored, because callers assign the return
    // value. For example, a port of 99999 in "jobBaseUrl" ends as: the answer's "jobBaseUrl" has a
    // bad port (99999).
    std::string address = json::readText(object, name);
    const std::string problem = addressProblem(address, queryAllowed);
    if (!problem.empty()) throw Poco::DataFormatException("the answer's \"" + name + "\" " + problem);
    return address;
}

// Logs a refusal and builds its outcome from the same text. The line must be complete already: it
// is passed as the sole argument, so a "%" in a service's text is not taken for a format
// specifier. Any priority other than PRIO_ERROR is logged as information.
CallOutcome logged(Poco::Logger& logger, Poco::Message::Priority priority, CallOutcome::Kind kind,
                   const std::string& line) {
    if (priority == Poco::Message::PRIO_ERROR)
        logger.error(line);
    else
        logger.information(line);
    return CallOutcome::failure(kind, line);
}

}  // namespace

// The texts follow the field order of FileAnswerWording and are used as Poco::format strings, so
// the number of "%s" in each matters.
const FileAnswerWording uploadAnswerWording{"authentication.failed: message=%s",
                                            "file.type.not.support,message=%s", "%s,message=%s"};
// The first text has no "%s": Poco::format ignores the surplus message, and the log line is just
// the code.
const FileAnswerWording policyAnswerWording{"authentication.failed", "file.type.not.support,message=%s",
                                            "%s,message=%s"};

// The format must take an integer first and a string second. The status is cast to int because
// "%d" does not match a value of the enumeration type. The reason phrase and the body's words are
// each redacted, escaped and cut to 200 characters on their own, so the whole line can be longer
// than that.
CallOutcome statusOutcome(const Poco::Net::HTTPResponse& response, const std::string& answerStart,
                          Poco::Logger& logger, const SecretList& secrets, const char* format) {
    if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK) return CallOutcome::success();
    std::string line = Poco::format(format, static_cast<int>(response.getStatus()),
                                    loggableServiceText(response.getReason(), secrets, longestQuotedReason));
    const std::string reason = serviceReason(answerStart);
    if (!reason.empty()) line += " message=" + loggableServiceText(reason, secrets, longestQuotedReason);
    return logged(logger, Poco::Message::PRIO_ERROR, CallOutcome::HttpError, line);
}

CallOutcome receiveAnswerStatus(HttpExchange& exchange, Poco::Logger& logger, const SecretList& secrets,
                                const char* format) {
    const Poco::Net::HTTPResponse& response = exchange.receive();
    // Tested here as well as in statusOutcome so that the body of a 200 answer is not touched: its
    // start would otherwise be consumed before the caller could parse it.
    if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK) return CallOutcome::success();
    return statusOutcome(response, exchange.readBodyStart(errorAnswerReadLimit), logger, secrets, format);
}

// A refusal leaves userToken as it was and is logged at information level, unlike HTTP errors and
// file-side refusals. The success line leaves out the token itself.
CallOutcome readUserTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                std::string& userToken) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    if (code != 0)
        return logged(logger, Poco::Message::PRIO_INFORMATION, CallOutcome::Refused,
                      Poco::format("failed: code=%d, message=%s", code,
                                   loggableServiceText(json::readText(answer, "message"), secrets)));
    userToken = json::readText(json::readObject(answer, "data"), "access_token");
    logger.information("success: user token obtained");
    return CallOutcome::success();
}

CallOutcome readServiceTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                   ServiceSession& session) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    // Read before the code is looked at, so the member goes through readText on success too.
    const std::string message = loggableServiceText(json::readText(answer, "message"), secrets);
    if (code != 0) {
        // Code 2, for example, logs "no right granted. code=2, message=..."; codes without a
        // meaning of their own are "refused". The meaning is wrapped in std::string below because
        // "%s" of Poco::format does not match a const char*.
        const char* meaning = code == -1  ? "an error occurred"
                              : code == 1 ? "no client credential"
                              : code == 2 ? "no right granted"
                                          : "refused";
        return logged(logger, Poco::Message::PRIO_INFORMATION, CallOutcome::Refused,
                      Poco::format("%s. code=%d, message=%s", std::string(meaning), code, message));
    }
    // There is no rollback: if "fileBaseUrl" is refused, the exception leaves both tokens and
    // jobBaseUrl already replaced in session. After a failure, session may therefore mix old and
    // new values.
    session.jwtToken = json::readText(answer, "token");
    session.accessToken = json::readText(answer, "accessToken");
    session.jobBaseUrl = readAddress(answer, "jobBaseUrl");
    session.fileBaseUrl = readAddress(answer, "fileBaseUrl");
    session.renderBaseUrl = readAddress(answer, "renderBaseUrl");
    logger.information("success: service token obtained");
    return CallOutcome::success();
}

// The id is read twice: as text to hand on and as a number to decide. 0 counts as a created job
// and -1 as a refusal. jobId is written before that decision, so callers must go by the outcome
// and not by whether jobId is filled.
CallOutcome readJobAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                          std::string& jobId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    jobId = json::readText(answer, "id");
    const std::int64_t id = json::readInt64(answer, "id");
    if (id >= 0) {
        logger.information("success: jobId = %?d", id);
        return CallOutcome::success();
    }
    return logged(logger, Poco::Message::PRIO_INFORMATION, CallOutcome::Refused,
                  "failed: message = " + loggableServiceText(json::readText(answer, "message"), secrets));
}

// strtoll stops at the first character that is no digit: "12 ok" gives 12 and is accepted, while
// "-3", an empty body or a JSON object gives a value of 0 or less and is not. A number too large
// for long long is capped at its maximum and so accepted.
bool taskAccepted(const std::string& body) { return std::strtoll(body.c_str(), nullptr, 10) > 0; }

// Returns on success before touching "message" or "data", and logs nothing then; the caller reads
// "data" and writes the success line.
CallOutcome fileAnswerOutcome(const Poco::JSON::Object::Ptr& answer, const FileAnswerWording& wording,
                              Poco::Logger& logger, const SecretList& secrets) {
    const std::string code = json::readText(answer, "code");
    if (code == "success") return CallOutcome::success();
    const std::string message = loggableServiceText(json::readText(answer, "message"), secrets);
    if (code == "authentication.failed")
        return logged(logger, Poco::Message::PRIO_ERROR, CallOutcome::AuthenticationRefused,
                      Poco::format(wording.authenticationFailed, message));
    if (code == "file.type.not.support")
        return logged(logger, Poco::Message::PRIO_ERROR, CallOutcome::FileTypeRefused,
                      Poco::format(wording.typeNotSupported, message));
    // An unknown code is free text from the service, so it is redacted and escaped like the
    // message. No limit is given here, so neither is shortened.
    return logged(logger, Poco::Message::PRIO_ERROR, CallOutcome::Refused,
                  Poco::format(wording.otherCode, loggableServiceText(code, secrets), message));
}

CallOutcome readUploadAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                             std::string& fileId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    CallOutcome outcome = fileAnswerOutcome(answer, uploadAnswerWording, logger, secrets);
    // fileId keeps its old value on a refusal, since "data" is read only after this test.
    if (!outcome.succeeded()) return outcome;
    fileId = json::readText(json::readObject(answer, "data"), "fileId");
    logger.information("success: fileId=%s", fileId);
    return outcome;
}

CallOutcome readPolicyAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                             KestrovaClient::UploadPolicy& policy) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    CallOutcome outcome = fileAnswerOutcome(answer, policyAnswerWording, logger, secrets);
    if (!outcome.succeeded()) return outcome;
    Poco::JSON::Object::Ptr data = json::readObject(answer, "data");
    // An answer without "data" still succeeds and leaves policy as the caller passed it, so the
    // line below then logs the accessId it came with.
    if (!data.isNull()) {
        // The one address from an answer that may carry a query.
        policy.host = readAddress(data, "host", true);
        policy.policy = json::readText(data, "policy");
        policy.accessId = json::readText(data, "accessId");
        policy.signature = json::readText(data, "signature");
        policy.callbackBody = json::readText(data, "callbackBody");
        policy.objectKey = json::readText(data, "objectKey");
    }
    logger.information("get policy success: accessId=%s", policy.accessId);
    return outcome;
}

}  // namespace vantorel
