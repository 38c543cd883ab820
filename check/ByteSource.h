// ByteSource: reads a stream front to back through one fixed buffer, knowing each byte's offset.
#ifndef VRK_CHECK_BYTESOURCE_H
#define VRK_CHECK_BYTESOURCE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>

#include "vrk/format/StreamByteOrder.h"

namespace vrk {

/// A window over a stream that is read once, in order, never seeking (so a pipe will do). Callers
/// ask for a number of bytes to be in the window (`fill`), look at them (`data`), and move past
/// them (`consume`).
///
/// The stream is read ahead on a thread of the source's own, one buffer-full at a time, so reading
/// (the system's copy from the page cache, or waiting for a pipe) overlaps with the caller's work on
/// the bytes before (checksumming, inflating). Two buffers are allocated once; nothing else is. The
/// stream belongs to that thread from construction to destruction: the caller must not touch it.
class ByteSource {
  public:
    /// Borrows `input`, which must outlive the source, and starts reading it.
    explicit ByteSource(std::istream& input, std::size_t capacity = 1 << 20);
    /// Waits for a read in progress to end (a pipe's writer may have to write or close first).
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    /// Makes at least `count` bytes (at most `capacity()`) readable at `data()`, reading more when
    /// needed. Returns the number readable, fewer than `count` only at the stream's end.
    std::size_t fill(std::size_t count) {
        // Most asks are for a header's few bytes, already read: answered here, without a call.
        return available() >= count ? available() : fillMore(count);
    }
    /// As `fill`, but `count` may pass `capacity()`: the window grows to hold that many bytes (one
    /// entry's compressed data, decoded whole), and its memory is given back once the bytes are
    /// passed and the window is filled again. Returns the number readable.
    std::size_t fillWhole(std::size_t count);
    /// Reads more when nothing is readable; returns the number readable (0 at the end).
    std::size_t fillSome() { return available() > 0 ? available() : fill(1); }
    const unsigned char* data() const { return current_.get() + begin_; }
    std::size_t available() const { return end_ - begin_; }
    /// Moves past `count` readable bytes.
    void consume(std::size_t count) { begin_ += count < available() ? count : available(); }
    /// Moves past up to `count` bytes, readable or not yet read; returns how many there were.
    std::uint64_t skip(std::uint64_t count);
    /// Moves past `count` bytes without reading those not yet read, by seeking the stream past them
    /// (for bytes read elsewhere). Where the stream cannot seek, reads past them as `skip` does.
    /// Whether there were so many shows at the next `fill`.
    void skipBySeeking(std::uint64_t count);

    /// Reads up to `count` bytes at `offset` of the stream into `into`, on the reading thread between
    /// its reads in order (which go on where they were); returns how many there were. Only for a
    /// stream that can seek and was at its start (a file's central directory, read as the walk comes
    /// to its entries).
    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count);

    /// The offset in the stream of `data()[0]`.
    std::uint64_t offset() const { return bufferOffset_ + begin_; }
    std::size_t capacity() const { return capacity_; }
    /// True once the stream reported a read error (not its end).
    bool readFailed() const { return failed_; }
    /// The system's error number of that read error (0 when it did not say).
    int readErrorNumber() const { return errorNumber_; }

  private:
    /// Reading ahead: the thread fills `spare_` behind its first `capacity_` bytes while the caller
    /// works on `current_`.
    struct ReadAhead;
    /// `fill` when fewer than `count` bytes are readable.
    std::size_t fillMore(std::size_t count);
    /// Waits for the read ahead and makes its bytes follow the unread ones of `current_`.
    void takeReadAhead();
    /// Takes the stream's state the read ahead reported.
    void noteReadState();

    std::size_t capacity_;
    // Each buffer: `capacity_` bytes of room for unread bytes carried over, then `capacity_` read
    // (`current_` is larger while `fillWhole` holds more).
    std::unique_ptr<unsigned char[]> current_;
    std::unique_ptr<unsigned char[]> spare_;
    std::size_t currentBytes_;
    std::size_t spareBytes_;
    // While `current_` is grown, the buffer of the usual size; else the buffer last grown, kept for
    // the next `fillWhole` (each fresh one costs a page fault per page).
    std::unique_ptr<unsigned char[]> stash_;
    std::size_t stashBytes_ = 0;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t bufferOffset_ = 0;  // stream offset of current_[0]
    bool ended_ = false;
    bool failed_ = false;
    int errorNumber_ = 0;
    std::unique_ptr<ReadAhead> readAhead_;
};

}  // namespace vrk

#endif  // VRK_CHECK_BYTESOURCE_H
