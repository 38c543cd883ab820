#include "client/UploadExchange.h"

#include "client/ServiceAnswers.h"
#include "client/UploadTransfer.h"

namespace vantorel {

KestrovaClient::Status sendUploadBody(HttpExchange& exchange, UploadBody& body,
                                      const TransferObserver& observer, Poco::Logger& logger,
                                      std::string& fileId) {
    const std::uint64_t total = body.size();
    exchange.request().setContentLength64(static_cast<Poco::Int64>(total));
    exchange.sendHeaderForStreamedBody();
    if (observer.started) observer.started(total);
    transferBody(exchange.socket(), body, [&](std::uint64_t sent) {
        if (observer.progress) observer.progress(sent, total);
    });
    if (!statusIsOk(exchange.receive(), logger)) return KestrovaClient::HttpStatusError;
    return readUploadAnswer(exchange.readBody(), logger, fileId);
}

}  // namespace vantorel
