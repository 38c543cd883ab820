#ifndef VANTOREL_CLIENT_UPLOADEXCHANGE_H
#define VANTOREL_CLIENT_UPLOADEXCHANGE_H

// The steps both uploads share once their request is prepared: send the header and the streamed
// body, reporting the transfer through the client's callables, then read the upload answer.

#include "client/HttpExchange.h"
#include "client/KestrovaClient.h"
#include "client/UploadBody.h"

#include <Poco/Logger.h>

#include <string>

namespace vantorel {

// The callables an upload reports to; either may be empty.
struct TransferObserver {
    const KestrovaClient::TransferStartCallback& started;
    const KestrovaClient::ProgressCallback& progress;
};

// Sets "Content-Length" to the body's size, sends header and body (`observer.started` with the size
// first, then `observer.progress` after every 4096-byte chunk) and receives the answer: a status
// other than 200 logs "http status failed: ..." and gives HttpStatusError; otherwise
// readUploadAnswer decides. Throws on transfer, TLS and answer errors, and whatever the callables
// throw.
KestrovaClient::Status sendUploadBody(HttpExchange& exchange, UploadBody& body,
                                      const TransferObserver& observer, Poco::Logger& logger,
                                      std::string& fileId);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADEXCHANGE_H
