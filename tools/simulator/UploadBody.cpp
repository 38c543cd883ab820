/*
 * Applies the scenario's upload faults and reads upload bodies block by block. planUpload turns
 * the next upload number into a plan: reset, failure or neither. answerPlannedFailure sends the
 * error of a failing plan, while BodySource takes a byte limit, such as the plan's, and throws
 * once that many bytes were read.
 */
#include "UploadBody.h"

#include "WireForm.h"

#include <algorithm>

namespace kestrova_sim {

UploadPlan planUpload(Exchange& exchange) {
    const Scenario::Uploads& rules = exchange.scenario().uploads;
    UploadPlan plan;
    // Uses up a number, so plan once per upload. With resetFirst 2 and failFirst 1, uploads 0 and
    // 1 are reset, 2 fails and 3 runs normally.
    plan.index = exchange.state().nextIndex("uploads");
    const auto resets = static_cast<std::size_t>(rules.resetFirst);
    if (plan.index < resets) plan.resetAfterBytes = rules.resetAfterBytes;
    plan.fail = plan.index >= resets && plan.index < resets + static_cast<std::size_t>(rules.failFirst);
    plan.failStatus = rules.failStatus;
    exchange.checks()->set("uploadIndex", static_cast<Poco::UInt64>(plan.index));
    return plan;
}

void answerPlannedFailure(Exchange& exchange, const UploadPlan& plan) {
    CallRule rule;
    rule.status = plan.failStatus;
    Poco::JSON::Object::Ptr answer(new Poco::JSON::Object(Poco::JSON_PRESERVE_KEY_ORDER));
    answer->set("code", "upload.failed");
    answer->set("message", "simulated upload failure");
    exchange.checks()->set("plannedFailure", true);
    exchange.answerJson(rule, answer);
}

BodySource::BodySource(std::istream& stream, std::uint64_t length, std::optional<std::uint64_t> resetAfter)
    : stream_(stream), length_(length), resetAfter_(resetAfter) {}

std::size_t BodySource::read(char* buffer, std::size_t size) {
    // Checked before the end of the body, so a limit equal to the length still resets. With length
    // 10, limit 4 and size 8, the first call returns 4 bytes and the second throws.
    if (resetAfter_ && consumed_ >= *resetAfter_) throw ConnectionResetRequested("reset by scenario");
    std::uint64_t wanted = std::min<std::uint64_t>(size, remaining());
    if (resetAfter_) wanted = std::min<std::uint64_t>(wanted, *resetAfter_ - consumed_);
    if (wanted == 0) return 0;
    stream_.read(buffer, static_cast<std::streamsize>(wanted));
    const auto got = static_cast<std::uint64_t>(stream_.gcount());
    consumed_ += got;
    require(got == wanted, "body shorter than its Content-Length (" + std::to_string(consumed_) + " of " +
                               std::to_string(length_) + " bytes)");
    return static_cast<std::size_t>(got);
}

}  // namespace kestrova_sim
