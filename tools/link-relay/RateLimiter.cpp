/*
 * Paces one direction of the link. serve() collects the directions that have bytes waiting,
 * refills the bucket for the time passed, splits the whole tokens among them in turns and tells
 * each direction how much it may send. Bytes left waiting raise a flag, which nextServe() turns
 * into a wake-up time. The id served last is kept between calls, so the turns go on from there.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace link_relay {
namespace {

constexpr std::size_t kQuantum = 1500;
constexpr double kBurstSeconds = 0.004;
constexpr auto kTick = std::chrono::milliseconds(1);

struct Share {
    std::uint64_t id;
    LinkDirection* direction;
    std::size_t remaining;
    std::size_t granted = 0;
};

// Hands out `budget` bytes a quantum per turn, starting after `lastServedId`; returns what was given.
std::size_t shareRoundRobin(std::vector<Share>& shares, std::size_t budget, std::uint64_t& lastServedId) {
    // The shares come in ascending id order, so the first larger id is next in turn. With ids 1,
    // 2, 3 and 2 served last, the order becomes 3, 1, 2. If no id is larger, the rotation changes
    // nothing and the oldest starts.
    const auto first = std::find_if(shares.begin(), shares.end(),
                                    [lastServedId](const Share& share) { return share.id > lastServedId; });
    std::rotate(shares.begin(), first, shares.end());
    std::size_t given = 0;
    bool anyLeft = true;
    while (given < budget && anyLeft) {
        anyLeft = false;
        for (Share& share : shares) {
            const std::size_t portion = std::min({share.remaining, kQuantum, budget - given});
            if (portion == 0) continue;
            share.granted += portion;
            share.remaining -= portion;
            given += portion;
            lastServedId = share.id;
            anyLeft = anyLeft || share.remaining > 0;
            if (given == budget) break;
        }
    }
    return given;
}

}  // namespace

// The bucket starts full. At 125000 bytes/s, 4 ms would be only 500 bytes, less than a packet, so
// the lower bound of four quanta makes the burst 6000.
RateLimiter::RateLimiter(double bytesPerSecond, TimePoint now)
    : bytesPerSecond_(bytesPerSecond),
      burst_(std::max(bytesPerSecond * kBurstSeconds, 4.0 * kQuantum)),
      tokens_(burst_),
      lastRefill_(now) {}

void RateLimiter::refill(TimePoint now) {
    const double elapsed = std::chrono::duration<double>(now - lastRefill_).count();
    tokens_ = std::min(burst_, tokens_ + bytesPerSecond_ * elapsed);
    lastRefill_ = now;
}

void RateLimiter::serve(const std::vector<Member>& members, TimePoint now) {
    std::vector<Share> shares;
    for (const Member& member : members) {
        const std::size_t waiting = member.direction->waiting(now);
        if (waiting > 0) shares.push_back({member.id, member.direction, waiting});
    }
    backlog_ = false;
    if (bytesPerSecond_ <= 0) {
        for (const Share& share : shares) share.direction->serialize(share.remaining, now);
        return;
    }
    refill(now);
    if (shares.empty()) return;
    // Only whole bytes are handed out. The fraction stays in tokens_ for the next call, as
    // dropping it every time would push the real rate below the set one.
    const std::size_t budget = static_cast<std::size_t>(std::floor(tokens_));
    tokens_ -= static_cast<double>(shareRoundRobin(shares, budget, lastServedId_));
    for (const Share& share : shares) {
        share.direction->serialize(share.granted, now);
        backlog_ = backlog_ || share.remaining > 0;
    }
}

std::optional<TimePoint> RateLimiter::nextServe() const {
    if (!backlog_) return std::nullopt;
    return lastRefill_ + kTick;
}

}  // namespace link_relay
