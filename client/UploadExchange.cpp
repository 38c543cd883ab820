/*
 * Runs a prepared upload request in a fixed order: body out with its callbacks, notice that the
 * body has left, answer status, then the answer text that fileId is read from.
 */
#include "client/UploadExchange.h"

#include "client/ServiceAnswers.h"

namespace vantorel {

CallOutcome sendUploadBody(HttpExchange& exchange, UploadBody& body, const TransferObserver& observer,
                           Poco::Logger& logger, const SecretList& secrets, std::string& fileId) {
    const std::uint64_t total = body.size();
    exchange.sendBody(
        body,
        [&] {
            if (observer.started) observer.started(total);
        },
        [&](std::uint64_t sent) {
            if (observer.progress) observer.progress(sent, total);
        });
    // Called before waiting for the answer, so the callee can use that wait.
    if (observer.bodySent) observer.bodySent();
    const CallOutcome status = receiveAnswerStatus(exchange, logger, secrets);
    if (!status.succeeded()) return status;
    return readAnswerFrom(exchange, [&](const std::string& answer) {
        return readUploadAnswer(answer, logger, secrets, fileId);
    });
}

}  // namespace vantorel
