#ifndef VANTOREL_CLIENT_UPLOADEXCHANGE_H
#define VANTOREL_CLIENT_UPLOADEXCHANGE_H

// The steps both uploads share once their request is prepared: send the header and the streamed
// body, reporting the transfer through the client's callables, then read the upload answer.

#include "client/HttpExchange.h"
#include "client/ServiceClient.h"
#include "client/ServiceText.h"
#include "client/UploadBody.h"

#include <Poco/Logger.h>

#include <string>

namespace vantorel {

// The callables an upload reports to; any may be empty.
struct TransferObserver {
    const ServiceClient::TransferStartCallback& started;
    const ServiceClient::ProgressCallback& progress;
    const ServiceClient::BodySentCallback& bodySent;
};

// Sends the request with `body` (`observer.started` with its size first, `observer.progress` after
// every 4096-byte chunk, `observer.bodySent` after the last byte) and reads the answer: a status
// other than 200 is an HttpError ("http status failed: ..."); otherwise readUploadAnswer decides.
// Throws on transfer, TLS and answer errors, and whatever the callables throw.
CallOutcome sendUploadBody(HttpExchange& exchange, UploadBody& body, const TransferObserver& observer,
                           Poco::Logger& logger, const SecretList& secrets, std::string& fileId);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADEXCHANGE_H
