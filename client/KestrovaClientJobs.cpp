/*
 * Takes a render job through its life: one call creates it, another reports the upload percentage,
 * and the last hands over the uploaded file's id with the render settings. The job id from the
 * first call goes into the addresses of the other two. The calls share jobBaseUrl and jwtToken,
 * which getKVXToken must have filled beforehand. Creation and hand-over return whether the service
 * accepted them, while a progress report returns nothing.
 */
#include "client/KestrovaClient.h"

#include "client/HttpExchange.h"
#include "client/JsonMembers.h"
#include "client/OperationGuard.h"

#include <Poco/JSON/Object.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPMessage.h>

#include <cstdlib>
#include <sstream>

namespace vantorel {

namespace {

// Prepares a render-side job call: HTTP/1.0, JSON content type and the service token.
void prepareJobRequest(HttpExchange& exchange, const std::string& jwtToken) {
    exchange.request().setContentType("application/json");
    // The token is passed in on each call, so a request carries the one held at that moment, even
    // after a repeated getKVXToken.
    exchange.request().set("authorization", "Bearer " + jwtToken);
}

// Indent 0 makes Poco write the object on one line without padding, for example {"name":"demo"}.
// Building the text through the JSON object also escapes quotes and backslashes in names and
// values.
std::string compactJson(const Poco::JSON::Object& object) {
    std::ostringstream text;
    object.stringify(text, 0);
    return text.str();
}

// Every setting but "password", in key order, each value as a JSON string.
std::string taskBody(const RunSettings& settings) {
    Poco::JSON::Object task;
    // The settings may hold the account password, which has no place in a job request. The key is
    // compared exactly: password=x and width=800 give {"width":"800"}, and empty settings give {}.
    for (const auto& [key, value] : settings)
        if (key != "password") task.set(key, value);
    return compactJson(task);
}

}  // namespace

// Success needs status 200 and an id of zero or more; the service signals a refusal with a
// negative id.
bool KestrovaClient::postKVXRenderTask(const std::string& projectName, std::string& jobId) {
    Poco::Logger& logger = Poco::Logger::get("postKVXRenderTask");
    return guardOperation(
        [&] {
            HttpExchange exchange(jobBaseUrl + "/kvx/image/v2/jobs", Transport::ByScheme,
                                  Poco::Net::HTTPRequest::HTTP_POST, Poco::Net::HTTPMessage::HTTP_1_0);
            logger.information("start postKVXRenderTask request.");
            prepareJobRequest(exchange, jwtToken);
            Poco::JSON::Object job;
            job.set("name", projectName);
            exchange.sendWithBody(compactJson(job));
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logHttpStatusFailure("postKVXRenderTask", response);
                return false;
            }
            Poco::JSON::Object::Ptr answer = json::parseObject(exchange.readBody());
            // The id is read as text for the caller and as a number for the sign test. The text is
            // stored first, so an id of -1 leaves "-1" in jobId although the result is false; use
            // jobId after a true result.
            jobId = json::readText(answer, "id");
            std::int64_t id = json::readInt64(answer, "id");
            if (id >= 0) {
                // %?d accepts an integer of any width; plain %d expects an int and would not
                // format this 64-bit value.
                logger.information("success: jobId = %?d", id);
                return true;
            }
            logger.information("failed: message = %s", json::readText(answer, "message"));
            return false;
        },
        false, [&](const std::string& error) { logger.error("request failed. exception = %s", error); });
}

// A failed report is logged and otherwise dropped, so it cannot stop an upload in progress. The
// percentage is sent as given, without a range check.
void KestrovaClient::putKVXUploadProgress(const std::string& jobId, int percentage) {
    Poco::Logger& logger = Poco::Logger::get("putKVXUploadProgress");
    guardOperation(
        [&] {
            // Job 42 at 35 percent gives the path /kvx/image/jobs/42/uploading?percentage=35,
            // which unlike the other two job paths has no v2 part.
            HttpExchange exchange(jobBaseUrl + "/kvx/image/jobs/" + percentEncode(jobId) +
                                      "/uploading?percentage=" + std::to_string(percentage),
                                  Transport::ByScheme, Poco::Net::HTTPRequest::HTTP_PUT,
                                  Poco::Net::HTTPMessage::HTTP_1_0);
            prepareJobRequest(exchange, jwtToken);
            exchange.sendWithBody("");
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
                logHttpStatusFailure("putKVXUploadProgress", response);
            // The guarded result is discarded here, so a refused status, once logged, needs no
            // false.
            return true;
        },
        false, [&](const std::string& error) { logger.error("request failed. exception = %s", error); });
}

// The service answers with a plain number instead of JSON, and a value above zero means the job
// was accepted.
bool KestrovaClient::putKVXRenderTask(const std::string& jobId, const std::string& fileId,
                                      const RunSettings& settings, std::string& response) {
    Poco::Logger& logger = Poco::Logger::get("putKVXRenderTask");
    return guardOperation(
        [&] {
            HttpExchange exchange(jobBaseUrl + "/kvx/image/v2/jobs/" + percentEncode(jobId) +
                                      "/uploaded?fileId=" + percentEncode(fileId),
                                  Transport::ByScheme, Poco::Net::HTTPRequest::HTTP_PUT,
                                  Poco::Net::HTTPMessage::HTTP_1_0);
            prepareJobRequest(exchange, jwtToken);
            exchange.sendWithBody(taskBody(settings));
            const Poco::Net::HTTPResponse& status = exchange.receive();
            if (status.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logHttpStatusFailure("putKVXRenderTask", status);
                return false;
            }
            // Stored before it is judged, so the caller can see the text of a refusal too. "12" is
            // a success, "0" or a text starting with a letter is not. With any status but 200,
            // response is left alone.
            response = exchange.readBody();
            // Leading blanks, optional sign, digits up to the first other character; none gives 0.
            if (std::strtoll(response.c_str(), nullptr, 10) > 0) {
                logger.information("success: jobId=%s, fileId=%s", jobId, fileId);
                return true;
            }
            return false;
        },
        false, [&](const std::string& error) { logger.error("request failed. exception = %s", error); });
}

}  // namespace vantorel
