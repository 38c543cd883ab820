#ifndef VANTOREL_TOOLS_LINK_RELAY_LINKDIRECTION_H
#define VANTOREL_TOOLS_LINK_RELAY_LINKDIRECTION_H

#include "ByteRing.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace link_relay {

/// The relay's clock: monotonic (CLOCK_MONOTONIC on Linux).
using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

/// The outcome of one read or write on a socket.
enum class IoResult { Progress, WouldBlock, Ended, Failed };

/// One direction of a relayed connection (client to target, or back). The bytes read from the
/// sender pass three stages, kept in stream order in one ring:
///   queued    read, waiting for the link's rate limiter to send them on;
///   on wire   sent on, arriving one delay after they left;
///   landed    arrived, waiting to be written to the receiver.
/// Queued plus landed bytes are bounded by the queue limit: the sender is read only while there is
/// room, so TCP flow control holds it back. The end of the sender's stream (its FIN, or an error
/// that reaches the receiver as a reset) travels behind the last byte the same way.
///
/// The caller owns the sockets: it reads with readFrom() while wantsInput(), lets the rate limiter
/// call serialize(), calls advance() and writeTo() on every turn of its loop, and acts on endDue().
class LinkDirection {
  public:
    /// `opensAt`: bytes leave no earlier (connection set-up).
    LinkDirection(std::size_t queueLimit, Clock::duration delay, TimePoint opensAt);

    /// Room for reading from the sender (a full queue is read again once a good chunk fits); never
    /// once the sender's stream ended or the direction was dropped.
    bool wantsInput() const;
    /// Reads at most the room from `fd` (non-blocking). Ended: the sender's FIN (also recorded).
    IoResult readFrom(int fd, TimePoint now);

    /// Queued bytes the link may send on at `now` (none before the direction opens).
    std::size_t waiting(TimePoint now) const;
    /// Sends on the oldest `count` (<= waiting) queued bytes: they land one delay from `now`.
    void serialize(std::size_t count, TimePoint now);

    /// Lands what has arrived by `now`, and schedules the stream's end once every byte is sent on.
    void advance(TimePoint now);
    /// Landed bytes not yet written to the receiver.
    bool hasOutput() const { return landed_ > written_; }
    /// Writes landed bytes to `fd` (non-blocking) until done or it would block.
    IoResult writeTo(int fd, TimePoint now);

    enum class End { None, Finish, Reset };
    /// The end that has reached the receiver by `now` with every byte before it written, and is
    /// not delivered yet: Finish (shut down the receiver's write side) or Reset (abort both sides).
    End endDue(TimePoint now) const;
    void markEndDelivered() { endDelivered_ = true; }

    /// The sender's socket failed: its stream ends, after the bytes already read, with a reset of the
    /// receiver, also when its normal end was delivered already.
    void senderFailed(TimePoint now);
    /// The receiver is gone: every byte is dropped and the sender is not read any more.
    void drop();
    /// Nothing more to do: the end was delivered, or the direction was dropped.
    bool finished() const { return dropped_ || endDelivered_; }

    /// The next time something happens without socket activity (a landing, the end arriving, the
    /// direction opening with bytes queued); nullopt when nothing is scheduled.
    std::optional<TimePoint> nextEvent(TimePoint now) const;

    /// Bytes read from the sender and written to the receiver, with the first and last times.
    struct Traffic {
        std::uint64_t bytesIn = 0, bytesOut = 0;
        std::optional<TimePoint> firstIn, lastIn, firstOut, lastOut;
    };
    const Traffic& traffic() const { return traffic_; }

  private:
    std::size_t queued() const { return static_cast<std::size_t>(read_ - sent_); }
    std::size_t room() const;

    struct Departure {
        TimePoint arrives;
        std::uint64_t sentUpTo;  ///< stream offset after the last byte of this departure
    };

    std::size_t queueLimit_;
    Clock::duration delay_;
    TimePoint opensAt_;
    ByteRing ring_;  ///< stream bytes from offset written_ to read_
    std::uint64_t read_ = 0, sent_ = 0, landed_ = 0, written_ = 0;  ///< stream offsets, in this order
    std::deque<Departure> onWire_;
    bool senderEnded_ = false, resetAtEnd_ = false, dropped_ = false;
    std::optional<TimePoint> endArrives_;
    bool endDelivered_ = false;
    Traffic traffic_;
};

}  // namespace link_relay

#endif  // VANTOREL_TOOLS_LINK_RELAY_LINKDIRECTION_H
