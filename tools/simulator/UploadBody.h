#ifndef VANTOREL_TOOLS_SIMULATOR_UPLOADBODY_H
#define VANTOREL_TOOLS_SIMULATOR_UPLOADBODY_H

#include "Exchange.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace kestrova_sim {

/// How the scenario treats this upload (uploads to /upload and /bucket are counted together:
/// upload n, from 0, is reset when n < resetFirst, otherwise failed when n < resetFirst + failFirst).
struct UploadPlan {
    std::size_t index = 0;
    std::optional<std::uint64_t> resetAfterBytes;
    bool fail = false;
    int failStatus = 500;
};

/// Takes the next upload number and decides its fate; records it in the journal checks.
UploadPlan planUpload(Exchange& exchange);

/// Answers an upload that the scenario fails (status failStatus, code "upload.failed").
void answerPlannedFailure(Exchange& exchange, const UploadPlan& plan);

/// Reads exactly `length` body bytes in large blocks. Throws WireFormError when the body ends
/// early and ConnectionResetRequested once `resetAfter` bytes have arrived.
class BodySource {
  public:
    BodySource(std::istream& stream, std::uint64_t length, std::optional<std::uint64_t> resetAfter);

    /// Reads up to size bytes; 0 means the whole body has been read.
    std::size_t read(char* buffer, std::size_t size);
    std::uint64_t consumed() const { return consumed_; }
    std::uint64_t remaining() const { return length_ - consumed_; }

  private:
    std::istream& stream_;
    std::uint64_t length_;
    std::uint64_t consumed_ = 0;
    std::optional<std::uint64_t> resetAfter_;
};

/// Size of the blocks uploads are read and hashed in.
constexpr std::size_t kUploadBlockSize = 1 << 20;

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_UPLOADBODY_H
