#include "app/UploadProgress.h"

namespace vantorel {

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

}  // namespace vantorel
