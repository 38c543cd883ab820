#include "client/PacedUploadBody.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <thread>

namespace vantorel {
namespace {

constexpr std::size_t chunkBytes = 4096;

// The longest sleep between looks at the interruption.
constexpr auto lookInterval = std::chrono::milliseconds(50);

}  // namespace

PacedUploadBody::PacedUploadBody(UploadBody& inner, std::uint64_t bytesPerSecond, std::function<bool()> interrupted)
    : inner(inner), rate(std::max<std::uint64_t>(bytesPerSecond, 1)), interrupted(std::move(interrupted)) {}

std::size_t PacedUploadBody::pieceBytes(std::uint64_t bytesPerSecond) {
    const std::uint64_t twentieth = bytesPerSecond / 20 / chunkBytes * chunkBytes;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(twentieth, chunkBytes, 64 * chunkBytes));
}

std::size_t PacedUploadBody::read(char* buffer, std::size_t capacity) {
    const std::uint64_t left = inner.size() - std::min(handed, inner.size());
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(capacity, pieceBytes(rate)), left));
    if (wanted == 0) return inner.read(buffer, capacity);
    const Clock::time_point now = Clock::now();
    if (!begun) {
        begun = true;
        nextDue = now;
    }
    // The piece is due once the rate has carried it: at the earliest, its own time after the last.
    const auto pieceTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(wanted) / static_cast<double>(rate)));
    const Clock::time_point due = std::max(nextDue + pieceTime, now);
    waitUntil(due);
    const std::size_t got = inner.read(buffer, wanted);
    handed += got;
    nextDue = due;
    return got;
}

void PacedUploadBody::waitUntil(Clock::time_point due) const {
    while (true) {
        if (interrupted && interrupted()) throw Poco::IOException("interrupted");
        const Clock::time_point now = Clock::now();
        if (now >= due) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, lookInterval));
    }
}

}  // namespace vantorel
