/*
 * Moves bytes along the link by raising four stream offsets, with written_ <= landed_ <= sent_ <=
 * read_. readFrom() raises read_, serialize() sent_, advance() landed_ and writeTo() written_; the
 * bytes stay in the ring until written. The stream's end follows: senderEnded_ lets advance() set
 * endArrives_ once nothing is queued, and endDue() reports it when that time has come and every
 * byte is written.
 */
#include "LinkDirection.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace link_relay {
namespace {

constexpr std::size_t kLeastRead = 64 * 1024;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void noteTraffic(std::optional<TimePoint>& first, std::optional<TimePoint>& last, TimePoint now) {
    if (!first) first = now;
    last = now;
}

}  // namespace

LinkDirection::LinkDirection(std::size_t queueLimit, Clock::duration delay, TimePoint opensAt)
    : queueLimit_(queueLimit), delay_(delay), opensAt_(opensAt) {}

std::size_t LinkDirection::room() const {
    // Landed bytes were on the wire when the sender was read, so they can exceed the limit.
    const std::size_t held = queued() + static_cast<std::size_t>(landed_ - written_);
    // The comparison comes first because the subtraction is unsigned and would wrap to a huge room
    // when held is above the limit.
    return held < queueLimit_ ? queueLimit_ - held : 0;
}

bool LinkDirection::wantsInput() const {
    // A sender held back by a full queue is read again once there is room for a good chunk, not
    // for every few bytes the link drains: far fewer wake-ups at high rates.
    return !senderEnded_ && !dropped_ && room() >= std::min(kLeastRead, queueLimit_ / 4);
}

IoResult LinkDirection::readFrom(int fd, TimePoint now) {
    if (!wantsInput()) return IoResult::WouldBlock;
    iovec spans[2];
    msghdr message{};
    message.msg_iov = spans;
    message.msg_iovlen = static_cast<std::size_t>(ring_.freeSpans(room(), spans));
    const ssize_t count = ::recvmsg(fd, &message, 0);
    if (count > 0) {
        ring_.commit(static_cast<std::size_t>(count));
        read_ += static_cast<std::uint64_t>(count);
        traffic_.bytesIn += static_cast<std::uint64_t>(count);
        noteTraffic(traffic_.firstIn, traffic_.lastIn, now);
        return IoResult::Progress;
    }
    if (count == 0) {
        senderEnded_ = true;
        return IoResult::Ended;
    }
    // An interrupted read counts as nothing to read: the data is still there, and the next poll
    // reports the socket again.
    if (wouldBlock(errno) || errno == EINTR) return IoResult::WouldBlock;
    return IoResult::Failed;
}

std::size_t LinkDirection::waiting(TimePoint now) const {
    if (dropped_ || now < opensAt_) return 0;
    return queued();
}

void LinkDirection::serialize(std::size_t count, TimePoint now) {
    if (count == 0) return;
    sent_ += count;
    const TimePoint arrives = now + delay_;
    // Departures of the same instant share one entry.
    if (!onWire_.empty() && onWire_.back().arrives == arrives) {
        onWire_.back().sentUpTo = sent_;
    } else {
        onWire_.push_back({arrives, sent_});
    }
}

void LinkDirection::advance(TimePoint now) {
    // Each entry arrives its departure time plus the same delay, so with a clock that never runs
    // back the front entry is the earliest.
    while (!onWire_.empty() && onWire_.front().arrives <= now) {
        landed_ = onWire_.front().sentUpTo;
        onWire_.pop_front();
    }
    if (senderEnded_ && !dropped_ && queued() == 0 && !endArrives_) {
        // An end seen before the direction opens still leaves at opensAt_: opening at 40 ms with a
        // delay of 20 ms, a sender that ends at 5 ms without data has its end arrive at 60 ms.
        endArrives_ = std::max(now, opensAt_) + delay_;
    }
}

IoResult LinkDirection::writeTo(int fd, TimePoint now) {
    while (hasOutput()) {
        iovec spans[2];
        msghdr message{};
        message.msg_iov = spans;
        // The ring starts at offset written_, so its oldest landed_ - written_ bytes are exactly
        // the landed ones.
        message.msg_iovlen = static_cast<std::size_t>(ring_.dataSpans(landed_ - written_, spans));
        const ssize_t count = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return wouldBlock(errno) ? IoResult::WouldBlock : IoResult::Failed;
        }
        ring_.consume(static_cast<std::size_t>(count));
        written_ += static_cast<std::uint64_t>(count);
        traffic_.bytesOut += static_cast<std::uint64_t>(count);
        noteTraffic(traffic_.firstOut, traffic_.lastOut, now);
    }
    return IoResult::Progress;
}

LinkDirection::End LinkDirection::endDue(TimePoint now) const {
    if (dropped_ || endDelivered_ || !endArrives_ || now < *endArrives_ || written_ != read_)
        return End::None;
    return resetAtEnd_ ? End::Reset : End::Finish;
}

void LinkDirection::senderFailed(TimePoint now) {
    if (dropped_) return;
    senderEnded_ = true;
    resetAtEnd_ = true;
    if (endDelivered_) {
        // The normal end went out already; the reset follows it over the link.
        endDelivered_ = false;
        endArrives_ = now + delay_;
    }
}

void LinkDirection::drop() {
    dropped_ = true;
    ring_.clear();
    onWire_.clear();
    // Equal offsets match the emptied ring: nothing is queued and nothing is left to write.
    read_ = sent_ = landed_ = written_;
}

std::optional<TimePoint> LinkDirection::nextEvent(TimePoint now) const {
    std::optional<TimePoint> next;
    const auto consider = [&next](TimePoint when) {
        if (!next || when < *next) next = when;
    };
    if (dropped_) return next;
    if (!onWire_.empty()) consider(onWire_.front().arrives);
    // An arrival time already past is left out: the end may still wait for a slow receiver, and a
    // wake-up in the past would make the caller's loop spin.
    if (endArrives_ && !endDelivered_ && now < *endArrives_) consider(*endArrives_);
    if (queued() > 0 && now < opensAt_) consider(opensAt_);
    return next;
}

}  // namespace link_relay
