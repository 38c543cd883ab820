#ifndef VANTOREL_TOOLS_LINK_RELAY_BYTERING_H
#define VANTOREL_TOOLS_LINK_RELAY_BYTERING_H

#include <sys/uio.h>

#include <cstddef>
#include <memory>

namespace link_relay {

/// A first-in first-out byte buffer over one circular storage that grows (doubling) when more is
/// wanted than it holds, so bytes are copied once in (recv) and once out (send). Data and free
/// space are handed out as up to two iovec spans, ready for recvmsg/sendmsg.
class ByteRing {
  public:
    std::size_t size() const { return size_; }

    /// Free space for `wanted` more bytes (growing the storage when needed): fills `spans` and
    /// returns their number (1 or 2; 0 when wanted is 0). Follow with commit() of what was written.
    int freeSpans(std::size_t wanted, iovec spans[2]);
    /// Appends `count` bytes written into the spans of the last freeSpans() (count <= wanted).
    void commit(std::size_t count);

    /// The oldest `count` bytes (count <= size()) as up to two spans; returns their number.
    int dataSpans(std::size_t count, iovec spans[2]);
    /// Removes the oldest `count` bytes (count <= size()).
    void consume(std::size_t count);

    /// Drops every byte and the storage.
    void clear();

  private:
    void grow(std::size_t least);

    std::unique_ptr<char[]> storage_;  ///< not zero-filled: every byte is written before it is read
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;  ///< index of the oldest byte
    std::size_t size_ = 0;
};

}  // namespace link_relay

#endif  // VANTOREL_TOOLS_LINK_RELAY_BYTERING_H
