#include "client/UploadProgress.h"

#include <algorithm>

namespace vantorel {

namespace {

// How many progress reports' connections are kept opening ahead of them.
const std::size_t reportConnectionsAhead = 3;

}  // namespace

int progressToReport(std::uint64_t sent, std::uint64_t total, std::uint64_t& lastReportedStep) {
    if (total == 0 || sent > total) {
        return -1;
    }
    // Single precision on purpose: these are the steps the service has always been sent.
    const float twentieth = static_cast<float>(total) / 20.0f;
    const std::uint64_t step = static_cast<std::uint64_t>(static_cast<float>(sent) / twentieth);
    if (step != lastReportedStep) {
        lastReportedStep = step;
        return static_cast<int>(step) * 5;
    }
    return sent == total ? 100 : -1;
}

void openFirstReportConnections(ServiceClient& client) {
    for (std::size_t ahead = 0; ahead < reportConnectionsAhead; ++ahead)
        client.openConnectionEarly(ServiceClient::NextCall::ProgressReport, {}, reportConnectionsAhead);
}

void makeProgressReport(ServiceClient& client, const std::string& jobId, int percentage) {
    client.putKVXUploadProgress(jobId, percentage);
    const std::size_t reportsToCome = percentage < 100 ? static_cast<std::size_t>(100 - percentage) / 5 : 0;
    if (reportsToCome > 0)
        client.openConnectionEarly(ServiceClient::NextCall::ProgressReport, {},
                                   std::min(reportConnectionsAhead, reportsToCome));
}

}  // namespace vantorel
