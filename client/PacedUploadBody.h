#ifndef VANTOREL_CLIENT_PACEDUPLOADBODY_H
#define VANTOREL_CLIENT_PACEDUPLOADBODY_H

// An upload body handed out no faster than a rate: the caller's limit on the upload's bandwidth.
// Pacing the body where it is read, right before each piece is written to the connection, limits
// only the body; the header, the answer and other calls go at the link's pace.

#include "client/UploadBody.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace vantorel {

class PacedUploadBody : public UploadBody {
  public:
    using Clock = std::chrono::steady_clock;

    // Hands out `inner`'s bytes (borrowed for the body's life) at most `bytesPerSecond` (above 0):
    // by any moment, no more than the rate times the time since the first read, in pieces of about a
    // twentieth of a second's worth (whole 4096-byte chunks, one at least). A piece that comes late
    // (the connection took its time) goes at once, and the pace goes on from it: the limit is never
    // made up for by a burst. `interrupted` is asked while waiting.
    PacedUploadBody(UploadBody& inner, std::uint64_t bytesPerSecond, std::function<bool()> interrupted);

    std::uint64_t size() const override { return inner.size(); }
    // Waits until the next piece is due, then reads it. Throws Poco::IOException("interrupted")
    // within 50 ms of `interrupted` turning true, and whatever `inner` throws.
    std::size_t read(char* buffer, std::size_t capacity) override;

    // The most bytes one read hands out at `bytesPerSecond`.
    static std::size_t pieceBytes(std::uint64_t bytesPerSecond);

  private:
    void waitUntil(Clock::time_point due) const;

    UploadBody& inner;
    const std::uint64_t rate;
    const std::function<bool()> interrupted;
    bool begun = false;
    std::uint64_t handed = 0;
    Clock::time_point nextDue;  // when the bytes handed out so far were due
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_PACEDUPLOADBODY_H
