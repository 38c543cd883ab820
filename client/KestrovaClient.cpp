#include "client/KestrovaClient.h"

#include "client/PacedUploadBody.h"

#include "client/HttpExchange.h"
#include "client/MultipartFormBody.h"
#include "client/OperationGuard.h"
#include "client/ServiceAddress.h"
#include "client/ServiceAnswers.h"
#include "client/ServiceEndpoints.h"
#include "client/ServiceText.h"
#include "client/UploadExchange.h"
#include "platform/FileProbe.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Exception.h>
#include <Poco/Format.h>
#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPMessage.h>
#include <Poco/URI.h>

#include <memory>
#include <sstream>

namespace vantorel {

namespace {

using Poco::Net::HTTPMessage;
using Poco::Net::HTTPRequest;

// Render-side calls keep the HTTP layer's usual time-outs; the file side has its own. An upload's
// 3 s bound every stall while it is sent; once the whole body has left, its answer is awaited as
// long as a render-side answer, so an upload the service is slow to confirm is not sent again.
const ConnectionTimeouts renderTimeouts{Poco::Timespan(30, 0), Poco::Timespan(60, 0), Poco::Timespan(60, 0)};
const ConnectionTimeouts fileServiceTimeouts{Poco::Timespan(3, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0),
                                             Poco::Timespan(120, 0), Poco::Timespan(60, 0)};
// The policy's 300 ms are the service's time to answer: setting the connection up (connect, proxy,
// handshake) has the file service's 3 s, and the answer's wait the connection's round trip on top.
const ConnectionTimeouts policyTimeouts{Poco::Timespan(3, 0), Poco::Timespan(0, 300 * 1000),
                                        Poco::Timespan(0, 300 * 1000), Poco::Timespan(120, 0), std::nullopt,
                                        Poco::Timespan(3, 0)};
const ConnectionTimeouts formUploadTimeouts{Poco::Timespan(30000, 0), Poco::Timespan(30000, 0),
                                            Poco::Timespan(30000, 0)};
const char* const objectStorageLogger = "uploadSceneToOSS";

// The name under which a call's connection may be opened early (see openConnectionEarly).
std::string connectionUse(ServiceClient::NextCall call) {
    switch (call) {
        case ServiceClient::NextCall::ServiceToken:
            return "service token";
        case ServiceClient::NextCall::RenderJob:
            return "render job";
        case ServiceClient::NextCall::DirectUpload:
            return "direct upload";
        case ServiceClient::NextCall::UploadPolicy:
            return "upload policy";
        case ServiceClient::NextCall::ProgressReport:
            return "progress report";
        case ServiceClient::NextCall::TaskSubmission:
            break;
    }
    return "task submission";
}

// The limit given to loggableServiceText when a refused task's answer is quoted in a log line.
const std::size_t longestQuotedAnswer = 200;

// Logs a failure line made of `format` and an error's display text, and gives the failed exchange.
// After an interruption nothing is logged: what it broke off (a connect, a send, a receive, a
// report) failed only because of it, and the program says once that the run was interrupted.
auto failureLine(Poco::Logger& logger, const char* format, const ConnectionWatch& watch) {
    // The logger and the watch are held by reference and the format as a bare pointer, so all
    // three must outlive the returned function. The format needs exactly one %s, for the error
    // text.
    return [&logger, format, &watch](const std::string& error) {
        const std::string line = Poco::format(format, error);
        if (!watch.interrupted()) logger.error(line);
        // The outcome carries the line even when an interruption kept it out of the log.
        return CallOutcome::failure(CallOutcome::ExchangeFailed, line);
    };
}

std::string basicCredential(const std::string& appKey, const std::string& appSecret) {
    std::ostringstream text;
    Poco::Base64Encoder encoder(text, Poco::BASE64_URL_ENCODING);
    // By default Poco's encoder breaks its output into lines, and a line break inside a header
    // value would spoil the request.
    encoder.rdbuf()->setLineLength(0);
    encoder << appKey << ':' << appSecret;
    // The encoder holds back an incomplete group of three bytes until it is closed; reading the
    // text earlier could lose the end of the credential. For "a" and "b" the result is "Basic
    // YTpi".
    encoder.close();
    return "Basic " + text.str();
}

std::string passwordGrantForm(const std::string& userName, const std::string& password) {
    // Both values are encoded because a bare '&' or '=' in a password would be taken as the start
    // of another form field.
    return "grant_type=password&username=" + percentEncode(userName) + "&password=" + percentEncode(password);
}

std::string compactJson(const Poco::JSON::Object& object) {
    std::ostringstream text;
    // An indent of 0 makes Poco write everything on one line.
    object.stringify(text, 0);
    return text.str();
}

// Every setting but "password", in key order, each value as a JSON string.
std::string taskBody(const TaskSettings& settings) {
    // Poco's object sorts its members by key unless told to preserve the insertion order, and that
    // gives the body its key order.
    Poco::JSON::Object task;
    for (const auto& [key, value] : settings)
        if (key != "password") task.set(key, value);
    return compactJson(task);
}

// The value of an "authorization" header. The tokens come from outside (the command line, answers);
// they are checked where they enter, and once more here, so that no line break can end the header
// and start another.
std::string credentialHeader(const std::string& value) {
    if (holdsControlCharacter(value))
        throw Poco::DataFormatException("the credential holds a control character; nothing is sent");
    return value;
}

// A render-side job call: HTTP/1.0, JSON content type and the service token.
std::unique_ptr<HttpExchange> jobRequest(const std::string& url, const std::string& method,
                                         const std::string& jwtToken, Connections& connections,
                                         const std::string& use = {}) {
    auto exchange =
        std::make_unique<HttpExchange>(url, method, HTTPMessage::HTTP_1_0, renderTimeouts, connections, use);
    exchange->request().setContentType("application/json");
    exchange->request().set("authorization", credentialHeader("Bearer " + jwtToken));
    return exchange;
}

// The file name comes from the upload call and the remaining policy values from the service's
// answer. For the name a.zip the disposition reads "attachment;filename=a.zip". The file's content
// is not among these fields; the form body gets it separately.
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
// problems.
CallOutcome checkBeforeUpload(const std::string& accessToken, const std::string& path, Poco::Logger& logger,
                              const char* missingFormat, const char* unreadableFormat) {
    // The token is looked at before the file, so a call lacking both reports the token. Both
    // formats must hold one %s for the path.
    std::string line;
    CallOutcome::Kind kind = CallOutcome::Success;
    if (accessToken.empty()) {
        kind = CallOutcome::NoAccessToken;
        line = "token error";
    } else {
        switch (platform::probeReadableFile(path)) {
            case platform::FileState::Missing:
                kind = CallOutcome::FileMissing;
                line = Poco::format(missingFormat, path);
                break;
            case platform::FileState::NotReadableFile:
            case platform::FileState::InUse:
                kind = CallOutcome::FileUnreadable;
                line = Poco::format(unreadableFormat, path);
                break;
            case platform::FileState::Readable:
                // Leaves at once, so the logging below is reached only with a failure kind and its
                // line set.
                return CallOutcome::success();
        }
    }
    logger.error(line);
    return CallOutcome::failure(kind, line);
}

}  // namespace

KestrovaClient::KestrovaClient(ClientSettings settings) : connections(std::move(settings.proxy)) {
    session.fileBaseUrl = settings.fileServiceAddress;
    session.renderBaseUrl = settings.apiServiceAddress;
    uploadRateLimit = settings.uploadRateLimit;
}

KestrovaClient::~KestrovaClient() = default;

// Replaces the earlier callback. Both kinds of upload read the member when they start to send, so
// it has to be set before the upload.
void KestrovaClient::setProgressCallback(ProgressCallback callback) {
    progressCallback = std::move(callback);
}

void KestrovaClient::setTransferStartCallback(TransferStartCallback callback) {
    transferStartCallback = std::move(callback);
}

void KestrovaClient::setBodySentCallback(BodySentCallback callback) {
    bodySentCallback = std::move(callback);
}

void KestrovaClient::openConnectionEarly(NextCall call, const std::string& url, std::size_t ahead) {
    const auto [address, timeouts] = [&]() -> std::pair<std::string, ConnectionTimeouts> {
        switch (call) {
            case NextCall::ServiceToken:
            case NextCall::RenderJob:
                return {url, renderTimeouts};
            case NextCall::DirectUpload:
                return {session.fileBaseUrl, fileServiceTimeouts};
            case NextCall::UploadPolicy:
                return {session.fileBaseUrl, policyTimeouts};
            case NextCall::ProgressReport:
            case NextCall::TaskSubmission:
                break;
        }
        return {session.jobBaseUrl, renderTimeouts};
    }();
    if (!isHttpsAddress(address)) return;
    try {
        const Poco::URI uri(address);
        connections.openEarly(connectionUse(call), uri.getHost(), uri.getPort(), timeouts, ahead);
    } catch (const Poco::Exception&) {
        // The call itself will say what is wrong with the address.
    }
}

CallOutcome KestrovaClient::getUserAccessToken(const std::string& url, const std::string& userName,
                                               const std::string& password, const std::string& appKey,
                                               const std::string& appSecret, std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getUserToken");
    secrets.add(password);
    secrets.add(appSecret);
    return guardOperation(
        [&] {
            HttpExchange exchange(url, HTTPRequest::HTTP_POST, HTTPMessage::HTTP_1_0, renderTimeouts,
                                  connections);
            exchange.request().setContentType("application/x-www-form-urlencoded");
            if (!appKey.empty() && !appSecret.empty())
                exchange.request().set("authorization", credentialHeader(basicCredential(appKey, appSecret)));
            exchange.sendWithBody(passwordGrantForm(userName, password));
            const CallOutcome status =
                receiveAnswerStatus(exchange, Poco::Logger::get("getUserAccessToken"), secrets);
            if (!status.succeeded()) return status;
            std::string token;
            const CallOutcome outcome = readAnswerFrom(exchange, [&](const std::string& body) {
                return readUserTokenAnswer(body, logger, secrets, token);
            });
            if (outcome.succeeded()) {
                secrets.add(token);
                userToken = token;
            }
            return outcome;
        },
        failureLine(logger, "request failed. exception = %s", connections.watch()));
}

CallOutcome KestrovaClient::getKVXToken(const std::string& url, const std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getKVXToken");
    secrets.add(userToken);
    return guardOperation(
        [&] {
            HttpExchange exchange(url, HTTPRequest::HTTP_GET, HTTPMessage::HTTP_1_0, renderTimeouts,
                                  connections, connectionUse(NextCall::ServiceToken));
            exchange.request().setContentType("application/json");
            exchange.request().set("authorization", credentialHeader("bearer " + userToken));
            exchange.sendHeaderOnly();
            const CallOutcome status = receiveAnswerStatus(exchange, logger, secrets);
            if (!status.succeeded()) return status;
            const CallOutcome outcome = readAnswerFrom(exchange, [&](const std::string& body) {
                return readServiceTokenAnswer(body, logger, secrets, session);
            });
            secrets.add(session.jwtToken);
            secrets.add(session.accessToken);
            return outcome;
        },
        failureLine(logger, "request failed. exception = %s", connections.watch()));
}

CallOutcome KestrovaClient::postKVXRenderTask(const std::string& projectName, std::string& jobId) {
    Poco::Logger& logger = Poco::Logger::get("postKVXRenderTask");
    return guardOperation(
        [&] {
            auto exchange = jobRequest(createJobUrl(session.jobBaseUrl), HTTPRequest::HTTP_POST,
                                       session.jwtToken, connections, connectionUse(NextCall::RenderJob));
            logger.information("start postKVXRenderTask request.");
            Poco::JSON::Object job;
            job.set("name", projectName);
            exchange->sendWithBody(compactJson(job));
            const CallOutcome status = receiveAnswerStatus(*exchange, logger, secrets);
            if (!status.succeeded()) return status;
            return readAnswerFrom(*exchange, [&](const std::string& body) {
                return readJobAnswer(body, logger, secrets, jobId);
            });
        },
        failureLine(logger, "request failed. exception = %s", connections.watch()));
}

// Returns nothing: the outcome of the report is dropped, so a failed report shows only in the log
// and does not stop the caller's upload.
void KestrovaClient::putKVXUploadProgress(const std::string& jobId, int percentage) {
    Poco::Logger& logger = Poco::Logger::get("putKVXUploadProgress");
    guardOperation(
        [&] {
            auto exchange =
                jobRequest(uploadProgressUrl(session.jobBaseUrl, jobId, percentage), HTTPRequest::HTTP_PUT,
                           session.jwtToken, connections, connectionUse(NextCall::ProgressReport));
            // The percentage travels in the address. Sending an empty body, rather than the header
            // alone, sets "Content-Length" to 0.
            exchange->sendWithBody("");
            return receiveAnswerStatus(*exchange, logger, secrets);
        },
        failureLine(logger, "request failed. exception = %s", connections.watch()));
}

CallOutcome KestrovaClient::putKVXRenderTask(const std::string& jobId, const std::string& fileId,
                                             const TaskSettings& settings, std::string& response) {
    Poco::Logger& logger = Poco::Logger::get("putKVXRenderTask");
    return guardOperation(
        [&] {
            auto exchange =
                jobRequest(submitTaskUrl(session.jobBaseUrl, jobId, fileId), HTTPRequest::HTTP_PUT,
                           session.jwtToken, connections, connectionUse(NextCall::TaskSubmission));
            exchange->sendWithBody(taskBody(settings));
            const CallOutcome status = receiveAnswerStatus(*exchange, logger, secrets);
            if (!status.succeeded()) return status;
            // Stored before it is judged, so the caller has the raw answer of a refused task too.
            // A failed HTTP status returns earlier and leaves `response` as it was.
            response = exchange->readBody();
            // A good HTTP status is not enough: acceptance is read from the body, and a refusal
            // becomes Refused, apart from ExchangeFailed.
            if (!taskAccepted(response)) {
                const std::string line = "the task was not accepted: the answer is not a number above 0: \"" +
                                         loggableServiceText(response, secrets, longestQuotedAnswer) + "\"";
                logger.error(line);
                return CallOutcome::failure(CallOutcome::Refused, line);
            }
            logger.information("success: jobId=%s, fileId=%s", jobId, fileId);
            return CallOutcome::success();
        },
        failureLine(logger, "request failed. exception = %s", connections.watch()));
}

CallOutcome KestrovaClient::sendPacedUploadBody(HttpExchange& exchange, UploadBody& body,
                                                const TransferObserver& observer, Poco::Logger& logger,
                                                std::string& fileId) {
    if (uploadRateLimit == 0) return sendUploadBody(exchange, body, observer, logger, secrets, fileId);
    PacedUploadBody paced(body, uploadRateLimit, [this] { return connections.watch().interrupted(); });
    return sendUploadBody(exchange, paced, observer, logger, secrets, fileId);
}

CallOutcome KestrovaClient::uploadScene(const std::string& filePath, const std::string& uploadName,
                                        std::string& fileId) {
    Poco::Logger& logger = Poco::Logger::get("uploadScene");
    return guardOperation(
        [&] {
            const CallOutcome checked = checkBeforeUpload(session.accessToken, filePath, logger,
                                                          "file %s no exists", "file %s can't open");
            if (!checked.succeeded()) return checked;
            std::unique_ptr<FileUploadBody> body;
            try {
                body = std::make_unique<FileUploadBody>(filePath);
            } catch (const Poco::OpenFileException&) {
                // Removed or locked since the check.
                const std::string line = Poco::format("file %s can't open", filePath);
                logger.error(line);
                return CallOutcome::failure(CallOutcome::FileUnreadable, line);
            }
            HttpExchange exchange(directUploadUrl(session.fileBaseUrl, uploadName), HTTPRequest::HTTP_PUT,
                                  HTTPMessage::HTTP_1_1, fileServiceTimeouts, connections,
                                  connectionUse(NextCall::DirectUpload));
            exchange.request().setContentType("application/octet-stream");
            exchange.request().set("authorization", credentialHeader("Bearer " + session.accessToken));
            logger.information("start upload file %s:", filePath);
            return sendPacedUploadBody(exchange, *body,
                                       {transferStartCallback, progressCallback, bodySentCallback}, logger,
                                       fileId);
        },
        failureLine(logger, "failed: exception = %s", connections.watch()));
}

CallOutcome KestrovaClient::uploadSceneToOSS(const std::string& filePath, const std::string& uploadName,
                                             std::string& fileId) {
    // A failure to get the policy travels inside the UploadPolicy, which uploadSceneByPolicy()
    // checks first. Both steps have guards of their own; this outer one covers what is thrown
    // outside them.
    return guardOperation(
        [&] { return uploadSceneByPolicy(getPolicy(filePath, uploadName), fileId); },
        failureLine(Poco::Logger::get(objectStorageLogger),
                    "KestrovaClient::uploadSceneToOSS failed: exception = %s", connections.watch()));
}

KestrovaClient::UploadPolicy KestrovaClient::getPolicy(const std::string& filePath,
                                                       const std::string& uploadName) {
    Poco::Logger& logger = Poco::Logger::get(objectStorageLogger);
    UploadPolicy policy;
    policy.outcome = guardOperation(
        [&] {
            const CallOutcome checked = checkBeforeUpload(session.accessToken, filePath, logger,
                                                          "file no exists %s", "file can't open %s");
            if (!checked.succeeded()) return checked;
            policy.fileName = uploadName;
            policy.filePath = filePath;
            HttpExchange exchange(uploadPolicyUrl(session.fileBaseUrl, policy.fileName),
                                  HTTPRequest::HTTP_GET, HTTPMessage::HTTP_1_1, policyTimeouts, connections,
                                  connectionUse(NextCall::UploadPolicy));
            exchange.request().setContentType("application/octet-stream");
            exchange.request().set("authorization", credentialHeader("Bearer " + session.accessToken));
            exchange.sendHeaderOnly();
            logger.information("get policy authorization request");
            const CallOutcome status = receiveAnswerStatus(
                exchange, logger, secrets, "get policy failed: http status error: status=%d reason=%s");
            if (!status.succeeded()) return status;
            return readAnswerFrom(exchange, [&](const std::string& body) {
                return readPolicyAnswer(body, logger, secrets, policy);
            });
        },
        failureLine(logger, "KestrovaClient::getPolicy failed: exception = %s", connections.watch()));
    return policy;
}

CallOutcome KestrovaClient::uploadSceneByPolicy(const UploadPolicy& policy, std::string& fileId) {
    if (!policy.outcome.succeeded()) return policy.outcome;
    Poco::Logger& logger = Poco::Logger::get(objectStorageLogger);
    return guardOperation(
        [&] {
            // A fresh boundary for every request; the body is streamed from the file.
            MultipartFormBody form(MultipartFormBody::makeBoundary(), formFields(policy), "file",
                                   policy.fileName, policy.filePath);
            logger.information("start upload file %s to destination %s", policy.filePath, policy.host);
            HttpExchange exchange(policy.host, HTTPRequest::HTTP_POST, HTTPMessage::HTTP_1_1,
                                  formUploadTimeouts, connections);
            // Set by hand: the value starts with a blank and the boundary is not quoted.
            exchange.request().set("Content-Type", " multipart/form-data; boundary=" + form.boundary());
            return sendPacedUploadBody(exchange, form,
                                       {transferStartCallback, progressCallback, bodySentCallback}, logger,
                                       fileId);
        },
        failureLine(logger, "KestrovaClient::uploadSceneByPolicy failed: exception = %s",
                    connections.watch()));
}

}  // namespace vantorel
