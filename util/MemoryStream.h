#ifndef VRK_UTIL_MEMORYSTREAM_H
#define VRK_UTIL_MEMORYSTREAM_H

#include <cstdint>
#include <istream>
#include <ostream>

#include "vrk/util/BasicMemoryStreamBuf.h"

namespace vrk {

/// The byte stream buffer used by the memory streams.
using MemoryStreamBuf = BasicMemoryStreamBuf<char>;

/// Common base of the memory streams: owns the `MemoryStreamBuf` over the caller's block.
/// `std::ios` is a virtual base so that a class deriving from `MemoryIOS` and a standard stream has a
/// single stream state.
class MemoryIOS : public virtual std::ios {
  public:
    /// Sets up the buffer over `block[0, size)`; the caller keeps owning the block, which must outlive
    /// the stream and stay at its address.
    MemoryIOS(char* block, std::int64_t size);
    ~MemoryIOS() override;

    /// The stream's own buffer.
    MemoryStreamBuf* rdbuf() { return &buffer_; }

  protected:
    MemoryStreamBuf buffer_;
};

/// An input stream that reads a caller-owned block from its start. Reading past the end sets
/// end-of-file and failure, as for any standard input stream, after delivering the bytes up to the
/// end. The block is never written to. Never allocates.
class MemoryInputStream : public MemoryIOS, public std::istream {
  public:
    MemoryInputStream(const char* block, std::int64_t size);
    ~MemoryInputStream() override;
};

/// An output stream that writes into a caller-owned block from its start. A write that does not fit
/// stores what fits, sets the bad state and drops the rest; nothing is written outside the block.
/// Never allocates.
class MemoryOutputStream : public MemoryIOS, public std::ostream {
  public:
    MemoryOutputStream(char* block, std::int64_t size);
    ~MemoryOutputStream() override;

    /// The put position relative to the block's start: the number of bytes written so far, or the
    /// current write position after a seek.
    std::int64_t charsWritten() const { return buffer_.putPosition(); }
};

}  // namespace vrk

#endif  // VRK_UTIL_MEMORYSTREAM_H
