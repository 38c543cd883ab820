#include "check/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace vrktool {

ByteSource::ByteSource(std::istream& input, std::size_t capacity)
    : input_(input), capacity_(capacity), buffer_(new unsigned char[capacity]) {}

std::size_t ByteSource::fill(std::size_t count) {
    count = std::min(count, capacity_);
    if (available() >= count || ended_) return available();
    // Keep the unread bytes at the buffer's start, then read as much as fits: large reads go
    // straight from the system into this buffer.
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, available());
        bufferOffset_ += begin_;
        end_ -= begin_;
        begin_ = 0;
    }
    while (available() < count && !ended_) {
        input_.read(reinterpret_cast<char*>(buffer_.get() + end_),
                    static_cast<std::streamsize>(capacity_ - end_));
        end_ += static_cast<std::size_t>(input_.gcount());
        if (!input_) ended_ = true;
    }
    return available();
}

void ByteSource::consume(std::size_t count) { begin_ += std::min(count, available()); }

std::uint64_t ByteSource::skip(std::uint64_t count) {
    std::uint64_t skipped = 0;
    while (skipped < count && fillSome() > 0) {
        // The minimum is taken in 64 bits, so a count too large for size_t is not cut short.
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - skipped, available()));
        consume(step);
        skipped += step;
    }
    return skipped;
}

}  // namespace vrktool
