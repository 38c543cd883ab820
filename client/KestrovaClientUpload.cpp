/*
 * Sends one local file to the file service in an HTTPS PUT and reports the outcome as a Status.
 * The token, the state of the file and the opening are checked in that order, each with its own
 * status, and the exchange is built only once all three have passed. Everything runs inside
 * guardOperation, so a std::exception from any step is logged and becomes RequestException.
 */
#include "client/KestrovaClient.h"

#include "client/FileServiceUpload.h"
#include "client/HttpExchange.h"
#include "client/OperationGuard.h"
#include "client/UploadBody.h"
#include "client/UploadFile.h"

#include <Poco/Logger.h>
#include <Poco/Exception.h>
#include <Poco/Net/HTTPMessage.h>

#include <memory>

namespace vantorel {

namespace {

const Poco::Timespan fileServiceTimeout(3, 0);

// The file opened for sending, or nothing when it is not a readable regular file or cannot be
// opened after all (removed or locked since the check).
std::unique_ptr<FileUploadBody> openReadableFile(const std::string& utf8Path, UploadFileState state) {
    if (state != UploadFileState::Readable) return nullptr;
    try {
        // Only a failed open becomes a null result here. Any other exception passes on to
        // guardOperation and ends as RequestException.
        return std::make_unique<FileUploadBody>(utf8Path);
    } catch (const Poco::OpenFileException&) {
        return nullptr;
    }
}

}  // namespace

KestrovaClient::Status KestrovaClient::uploadScene(std::string filePath, std::string& fileId) {
    Poco::Logger& logger = Poco::Logger::get("uploadScene");
    return guardOperation(
        [&] {
            if (accessToken.empty()) {
                logger.error("token error");
                return TokenError;
            }
            std::string utf8Path = localPathToUtf8(filePath);
            UploadFileState state = checkUploadFile(utf8Path);
            // Missing has a status of its own. Every other state but Readable goes on to the null
            // body below and ends as FileCannotOpen.
            if (state == UploadFileState::Missing) {
                logger.error("file %s no exists", utf8Path);
                return FileNotExists;
            }
            // The body is declared outside the exchange's setup and outlives sendUploadBody, which
            // gets it by reference.
            std::unique_ptr<FileUploadBody> body = openReadableFile(utf8Path, state);
            if (!body) {
                logger.error("file %s can't open", utf8Path);
                return FileCannotOpen;
            }
            HttpExchange exchange(withNameParameter(fileBaseUrl + "/upload", lastPathComponent(utf8Path)),
                                  Transport::AlwaysHttps, Poco::Net::HTTPRequest::HTTP_PUT,
                                  Poco::Net::HTTPMessage::HTTP_1_1, fileServiceTimeout);
            exchange.request().setContentType("application/octet-stream");
            exchange.request().set("authorization", "Bearer " + accessToken);
            logger.information("start upload file %s:", utf8Path);
            return sendUploadBody(exchange, *body, progressCallback, "uploadScene", fileId);
        },
        RequestException, [&](const std::string& error) { logger.error("failed: exception = %s", error); });
}

}  // namespace vantorel
