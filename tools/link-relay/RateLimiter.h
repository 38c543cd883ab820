#ifndef VANTOREL_TOOLS_LINK_RELAY_RATELIMITER_H
#define VANTOREL_TOOLS_LINK_RELAY_RATELIMITER_H

#include "LinkDirection.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace link_relay {

/// The capacity of one direction of the link, shared by every connection: a token bucket filled
/// at the rate (burst: 4 ms of it), handed out round-robin, a packet's worth (1500 bytes) at a
/// time, among the connections that have bytes waiting, like a fair-queueing bottleneck. The
/// round continues where the last one stopped. A rate of 0 sends everything on at once.
class RateLimiter {
  public:
    RateLimiter(double bytesPerSecond, TimePoint now);

    /// A direction with the connection's id; ids grow with the connections' age.
    struct Member {
        std::uint64_t id;
        LinkDirection* direction;
    };

    /// Sends on what the rate allows at `now` from `members` (in ascending id order).
    void serve(const std::vector<Member>& members, TimePoint now);

    /// When serve() should run again for bytes left waiting by the last serve (none left: nullopt).
    std::optional<TimePoint> nextServe() const;

  private:
    void refill(TimePoint now);

    double bytesPerSecond_;
    double burst_;
    double tokens_;
    TimePoint lastRefill_;
    std::uint64_t lastServedId_ = 0;
    bool backlog_ = false;
};

}  // namespace link_relay

#endif  // VANTOREL_TOOLS_LINK_RELAY_RATELIMITER_H
