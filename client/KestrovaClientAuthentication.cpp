/*
 * Obtains the credentials a run needs, in two exchanges. User name and password buy a user token,
 * which getKVXToken then trades for the service session: two bearer tokens and three base
 * addresses, kept in members. The job calls read jwtToken and jobBaseUrl from there and the policy
 * request reads accessToken and fileBaseUrl, so both exchanges have to come before them. Either
 * exchange succeeds when the HTTP status is 200 and the JSON member code is 0.
 */
#include "client/KestrovaClient.h"

#include "client/HttpExchange.h"
#include "client/JsonMembers.h"
#include "client/OperationGuard.h"

#include <Poco/Base64Encoder.h>
#include <Poco/Logger.h>
#include <Poco/Net/HTTPMessage.h>

#include <sstream>

namespace vantorel {

namespace {

// Key ab and secret c are joined as ab:c and give "Basic YWI6Yw==". The URL alphabet puts - and _
// where standard Base64 has + and /.
std::string basicCredential(const std::string& appKey, const std::string& appSecret) {
    std::ostringstream text;
    Poco::Base64Encoder encoder(text, Poco::BASE64_URL_ENCODING);
    // Zero turns off the encoder's line breaks, which would otherwise split a long credential
    // across lines and break the header.
    encoder.rdbuf()->setLineLength(0);
    encoder << appKey << ':' << appSecret;
    // The encoder works on groups of three bytes and holds back an incomplete one, so it must be
    // closed before the text is read or the last characters and padding would be missing.
    encoder.close();
    return "Basic " + text.str();
}

// Both values are encoded because a plain & or = in a password would be taken as the start of
// another form field.
std::string passwordGrantForm(const std::string& userName, const std::string& password) {
    return "grant_type=password&username=" + percentEncode(userName) + "&password=" + percentEncode(password);
}

// Called with a non-zero code. Codes other than -1, 1 and 2 leave no log line, and the caller
// still returns false.
void logServiceTokenRefusal(int code, const std::string& message) {
    Poco::Logger& logger = Poco::Logger::get("getKVXToken");
    switch (code) {
        case -1:
            logger.information("an error occurred. code=%d, message=%s", code, message);
            break;
        case 1:
            logger.information("no client credential. code=%d, message=%s", code, message);
            break;
        case 2:
            logger.information("no right granted. code=%d, message=%s", code, message);
            break;
        default:
            break;
    }
}

}  // namespace

// userToken is assigned on the success path alone, so after a false result the caller still has
// its earlier value.
bool KestrovaClient::getUserAccessToken(const std::string& url, const std::string& userName,
                                        const std::string& password, const std::string& appKey,
                                        const std::string& appSecret, std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getUserToken");
    return guardOperation(
        [&] {
            HttpExchange exchange(url, Transport::ByScheme, Poco::Net::HTTPRequest::HTTP_POST,
                                  Poco::Net::HTTPMessage::HTTP_1_0);
            exchange.request().setContentType("application/x-www-form-urlencoded");
            // The credential needs both parts: with just a key or just a secret, the request goes
            // out without an authorization header.
            if (!appKey.empty() && !appSecret.empty())
                exchange.request().set("authorization", basicCredential(appKey, appSecret));
            exchange.sendWithBody(passwordGrantForm(userName, password));
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logHttpStatusFailure("getUserAccessToken", response);
                return false;
            }
            Poco::JSON::Object::Ptr answer = json::parseObject(exchange.readBody());
            int code = json::readInt32(answer, "code");
            if (code == 0) {
                userToken = json::readText(json::readObject(answer, "data"), "access_token");
                logger.information("success: user token obtained");
                return true;
            }
            logger.information("failed: code=%d, message=%s", code, json::readText(answer, "message"));
            return false;
        },
        false, [&](const std::string& error) { logger.error("request failed. exception = %s", error); });
}

bool KestrovaClient::getKVXToken(const std::string& url, const std::string& userToken) {
    Poco::Logger& logger = Poco::Logger::get("getKVXToken");
    return guardOperation(
        [&] {
            HttpExchange exchange(url, Transport::ByScheme, Poco::Net::HTTPRequest::HTTP_GET,
                                  Poco::Net::HTTPMessage::HTTP_1_0);
            exchange.request().setContentType("application/json");
            exchange.request().set("authorization", "bearer " + userToken);
            exchange.sendHeaderOnly();
            const Poco::Net::HTTPResponse& response = exchange.receive();
            if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
                logHttpStatusFailure("getKVXToken", response);
                return false;
            }
            Poco::JSON::Object::Ptr answer = json::parseObject(exchange.readBody());
            int code = json::readInt32(answer, "code");
            // Read before the code is checked, so that a refusal can be logged with its reason; no
            // session member has changed at this point.
            std::string message = json::readText(answer, "message");
            if (code != 0) {
                logServiceTokenRefusal(code, message);
                return false;
            }
            // Each member is stored as soon as it is read (a later missing one leaves these set).
            jwtToken = json::readText(answer, "token");
            // An empty text here makes getPolicy stop with TokenError before it connects.
            accessToken = json::readText(answer, "accessToken");
            jobBaseUrl = json::readText(answer, "jobBaseUrl");
            fileBaseUrl = json::readText(answer, "fileBaseUrl");
            renderBaseUrl = json::readText(answer, "renderBaseUrl");
            logger.information("success: service token obtained");
            return true;
        },
        false, [&](const std::string& error) { logger.error("request failed. exception = %s", error); });
}

}  // namespace vantorel
