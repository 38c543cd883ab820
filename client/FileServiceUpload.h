#pragma once

// The steps both uploads share once their request is prepared: send the header and the body with
// the console bar and the progress callable advancing after every 4096-byte chunk, then read the
// file-side answer.

#include "client/HttpExchange.h"
#include "client/KestrovaClient.h"
#include "client/UploadBody.h"

#include <Poco/Logger.h>

#include <string>

namespace vantorel {

// Sets "Content-Length" to the body's size and sends. A status other than 200 logs
// "http status failed: ..." and gives HttpStatusError; otherwise the answer decides
// (interpretUploadAnswer). Throws on transfer, TLS and answer errors.
KestrovaClient::Status sendUploadBody(HttpExchange& exchange, UploadBody& body,
                                      const KestrovaClient::ProgressCallback& progressCallback,
                                      const std::string& loggerName, std::string& fileId);

// Decides a file-side upload answer by its "code":
//   "success"               -> data.fileId into fileId, "success: fileId=%s"         -> Success
//   "authentication.failed" -> "authentication.failed: message=%s"                   -> AuthenticationFailed
//   "file.type.not.support" -> "file.type.not.support,message=%s"                    -> FileTypeNotSupported
//   any other               -> "%s,message=%s"                                       -> OtherError
// A body that is not a JSON object or lacks a member that is read throws.
KestrovaClient::Status interpretUploadAnswer(const std::string& body, Poco::Logger& logger,
                                             std::string& fileId);

}  // namespace vantorel
