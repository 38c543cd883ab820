#include "client/ServiceAnswers.h"

#include "client/JsonMembers.h"
#include "client/JsonSyntax.h"
#include "client/ServiceAddress.h"

#include <Poco/Exception.h>
#include <Poco/Format.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace vantorel {

namespace {

// The longest service text a failure line quotes, and how much of an error answer is read for it.
const std::size_t longestQuotedReason = 200;
const std::size_t errorAnswerReadLimit = 16 * 1024;

// A base address from an answer, checked as -address is: one that could not be used safely makes the
// answer malformed. Trailing "/" are dropped, as the operations append paths that start with "/".
std::string readAddress(const Poco::JSON::Object::Ptr& object, const std::string& name,
                        bool queryAllowed = false) {
    std::string address = json::readText(object, name);
    if (!queryAllowed) address = withoutTrailingSlash(address);
    const Status usable = checkAddress(address, queryAllowed);
    if (!usable.succeeded())
        throw Poco::DataFormatException("the answer's \"" + name + "\" " + usable.message);
    return address;
}

// A token or id from an answer goes into headers and URLs: one with a control character (a line
// break would start another header) makes the answer malformed.
std::string readPlainText(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    std::string text = json::readText(object, name);
    if (holdsControlCharacter(text))
        throw Poco::DataFormatException("the answer's \"" + name + "\" holds a control character");
    return text;
}

const std::string largestJobId = "9223372036854775807";

// Why `digits` (an optional '-' and decimal digits, as written) is not a 64-bit job id; empty when
// it is one.
std::string jobIdRangeProblem(const std::string& digits) {
    const bool negative = !digits.empty() && digits[0] == '-';
    std::string magnitude = digits.substr(negative ? 1 : 0);
    magnitude.erase(0, std::min(magnitude.find_first_not_of('0'), magnitude.size() - 1));
    // Below 0 is the service's refusal; only its size matters then.
    const std::string& largest = negative ? std::string("9223372036854775808") : largestJobId;
    if (magnitude.size() > largest.size() || (magnitude.size() == largest.size() && magnitude > largest))
        return negative ? "is below the smallest 64-bit number" : "is larger than " + largestJobId;
    return {};
}

// The job id as a number. It names the job in URLs and the copy's file name as text, and is tested as
// a signed 64-bit number: both readings must be the same number, so only a whole number written in
// digits (a JSON number, or a string of digits) is one. `written` is the member's value as the answer
// wrote it (the parser wraps integers above 2^64 - 1 around); `text` its text as read.
std::int64_t jobIdNumber(const Poco::Dynamic::Var& value, const std::optional<std::string>& written,
                         std::string& text, const SecretList& secrets) {
    const bool isString = value.isString();
    if (written && !isString) text = *written;
    const auto refuse = [&](const std::string& reason) {
        throw Poco::DataFormatException("the job id \"" + loggableServiceText(text, secrets, 64) + "\" " +
                                        reason + "; a job id is a whole number from 0 to " + largestJobId);
    };
    if (value.isBoolean()) refuse("is not a number");
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    const bool digitsOnly = text.size() > start && std::all_of(text.begin() + start, text.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly) {
        if (isString) refuse("is not a string of digits");
        refuse("is not a whole number written in digits (it has a fraction or an exponent)");
    }
    if (const std::string problem = jobIdRangeProblem(text); !problem.empty()) refuse(problem);
    return std::stoll(text);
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

static bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

CallOutcome statusOutcome(const Poco::Net::HTTPResponse& response, const std::string& answerStart,
                          Poco::Logger& logger, const SecretList& secrets, const char* format,
                          const std::string& peer) {
    if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK) return CallOutcome::success();
    const int status = static_cast<int>(response.getStatus());
    std::string line =
        Poco::format(format, status, loggableServiceText(response.getReason(), secrets, longestQuotedReason));
    if (!peer.empty()) line += " host=" + peer;
    if (isRedirect(status))
        line += " location=" +
                (response.has("Location")
                     ? loggableServiceText(response.get("Location"), secrets, longestQuotedReason)
                     : std::string("(none)")) +
                " (redirects are not followed)";
    const std::string reason = serviceReason(answerStart);
    if (!reason.empty()) line += " message=" + loggableServiceText(reason, secrets, longestQuotedReason);
    CallOutcome outcome = logged(logger, Poco::Message::PRIO_ERROR, CallOutcome::HttpError, line);
    outcome.worthRetrying = !isRedirect(status);
    return outcome;
}

CallOutcome receiveAnswerStatus(HttpExchange& exchange, Poco::Logger& logger, const SecretList& secrets,
                                const char* format) {
    const Poco::Net::HTTPResponse& response = exchange.receive();
    if (response.getStatus() == Poco::Net::HTTPResponse::HTTP_OK) return CallOutcome::success();
    return statusOutcome(response, exchange.readBodyStart(errorAnswerReadLimit), logger, secrets, format,
                         exchange.peer());
}

CallOutcome readUserTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                std::string& userToken) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    if (code != 0)
        return logged(logger, Poco::Message::PRIO_INFORMATION, CallOutcome::Refused,
                      Poco::format("failed: code=%d, message=%s", code,
                                   loggableServiceText(json::readText(answer, "message"), secrets)));
    userToken = readPlainText(json::readObject(answer, "data"), "access_token");
    logger.information("success: user token obtained");
    return CallOutcome::success();
}

CallOutcome readServiceTokenAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                                   ServiceSession& session) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    const int code = json::readInt32(answer, "code");
    const std::string message = loggableServiceText(json::readText(answer, "message"), secrets);
    if (code != 0) {
        const char* meaning = code == -1  ? "an error occurred"
                              : code == 1 ? "no client credential"
                              : code == 2 ? "no right granted"
                                          : "refused";
        return logged(logger, Poco::Message::PRIO_INFORMATION, CallOutcome::Refused,
                      Poco::format("%s. code=%d, message=%s", std::string(meaning), code, message));
    }
    session.jwtToken = readPlainText(answer, "token");
    session.accessToken = readPlainText(answer, "accessToken");
    session.jobBaseUrl = readAddress(answer, "jobBaseUrl");
    session.fileBaseUrl = readAddress(answer, "fileBaseUrl");
    session.renderBaseUrl = readAddress(answer, "renderBaseUrl");
    logger.information("success: service token obtained");
    return CallOutcome::success();
}

CallOutcome readJobAnswer(const std::string& body, Poco::Logger& logger, const SecretList& secrets,
                          std::string& jobId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    jobId = json::readText(answer, "id");
    const std::int64_t id = jobIdNumber(answer->get("id"), topLevelMemberText(body, "id"), jobId, secrets);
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
    if (!outcome.succeeded()) return outcome;
    fileId = readPlainText(json::readObject(answer, "data"), "fileId");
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
