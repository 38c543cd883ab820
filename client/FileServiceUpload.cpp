/*
 * Carries a prepared upload from its header to a status. The body's size is fixed first and serves
 * as the announced length, the bar's total and the callable's total; the body is then streamed to
 * the exchange's socket, and the answer is received. Only a 200 answer has its JSON body read and
 * its code turned into a status and a log line.
 */
#include "client/FileServiceUpload.h"

#include "app/ConsoleProgressBar.h"
#include "client/JsonMembers.h"
#include "client/UploadTransfer.h"

#include <iostream>

namespace vantorel {

namespace {

// The bar redraws about once per percent: the size divided by 100, in single precision.
void limitRedraws(ConsoleProgressBar& bar, std::uint64_t size) {
    // The cast drops the fraction: 250 bytes give 2.5, so a count of 2. At 100 bytes or fewer the
    // bar keeps its own setting.
    if (size > 100) bar.setRedrawCount(static_cast<std::uint64_t>(static_cast<float>(size) / 100.0f));
}

}  // namespace

KestrovaClient::Status sendUploadBody(HttpExchange& exchange, UploadBody& body,
                                      const KestrovaClient::ProgressCallback& progressCallback,
                                      const std::string& loggerName, std::string& fileId) {
    std::uint64_t total = body.size();
    // Must come before the header is sent, which carries this length.
    exchange.request().setContentLength64(static_cast<Poco::Int64>(total));
    exchange.sendHeaderForStreamedBody();

    ConsoleProgressBar bar(total, "", std::cerr);
    limitRedraws(bar, total);
    transferBody(exchange.socket(), body, [&](std::uint64_t sent) {
        if (progressCallback) progressCallback(sent, total);
        bar.update(sent);
    });

    const Poco::Net::HTTPResponse& response = exchange.receive();
    if (response.getStatus() != Poco::Net::HTTPResponse::HTTP_OK) {
        logHttpStatusFailure(loggerName, response);
        return KestrovaClient::HttpStatusError;
    }
    return interpretUploadAnswer(exchange.readBody(), Poco::Logger::get(loggerName), fileId);
}

KestrovaClient::Status interpretUploadAnswer(const std::string& body, Poco::Logger& logger,
                                             std::string& fileId) {
    Poco::JSON::Object::Ptr answer = json::parseObject(body);
    std::string code = json::readText(answer, "code");
    if (code == "success") {
        std::string newFileId = json::readText(json::readObject(answer, "data"), "fileId");
        // The caller's string changes only on this path, after both reads have succeeded.
        fileId = newFileId;
        logger.information("success: fileId=%s", fileId);
        return KestrovaClient::Success;
    }
    // Read only once success is ruled out, so a successful answer needs no message, while a
    // failure without one throws before any status is chosen.
    std::string message = json::readText(answer, "message");
    if (code == "authentication.failed") {
        logger.error("authentication.failed: message=%s", message);
        return KestrovaClient::AuthenticationFailed;
    }
    if (code == "file.type.not.support") {
        logger.error("file.type.not.support,message=%s", message);
        return KestrovaClient::FileTypeNotSupported;
    }
    logger.error("%s,message=%s", code, message);
    return KestrovaClient::OtherError;
}

}  // namespace vantorel
