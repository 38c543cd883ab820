/*
 * Spreads a growing byte sequence over fixed-size blocks, with the put area covering one block at
 * a time. A full block leads to overflow and a seek to seekoff; both change block through moveTo,
 * which notes the farthest end before it leaves the old position. copyTo reads the blocks back in
 * order.
 */
#include "MemoryFileBuffer.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace vrktool {

// The empty put area sends the first write to overflow, which allocates block 0.
MemoryFileBuffer::MemoryFileBuffer() { setp(nullptr, nullptr); }

std::int64_t MemoryFileBuffer::position() const {
    return static_cast<std::int64_t>(block_ * kBlockBytes) + (pptr() - pbase());
}

std::int64_t MemoryFileBuffer::size() const { return std::max(end_, position()); }

bool MemoryFileBuffer::moveTo(std::int64_t target) {
    // Must come before setp: afterwards the old put pointer is gone, and a seek backwards would
    // lose the end of the data.
    end_ = size();
    const std::size_t index = static_cast<std::size_t>(target) / kBlockBytes;
    try {
        while (blocks_.size() <= index) blocks_.emplace_back(new char[kBlockBytes]);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
        return false;
    }
    block_ = index;
    char* const start = blocks_[index].get();
    setp(start, start + kBlockBytes);
    // For target 1048581 the index is 1 and the offset within that block is 5.
    pbump(static_cast<int>(static_cast<std::size_t>(target) % kBlockBytes));
    return true;
}

MemoryFileBuffer::int_type MemoryFileBuffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    // When block 0 is full, position() is 1048576, so moveTo picks block 1 at offset 0. Once
    // error_ is set, no further block is tried.
    if (error_ != 0 || !moveTo(position())) return traits_type::eof();
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

MemoryFileBuffer::pos_type MemoryFileBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    if ((which & std::ios_base::out) == 0) return pos_type(off_type(-1));
    const std::int64_t current = position();
    const std::int64_t end = size();
    const std::int64_t base = direction == std::ios_base::beg   ? 0
                              : direction == std::ios_base::cur ? current
                                                                : end;
    // Compared without adding first, so base + offset cannot overflow. With base 10 and end 30,
    // offsets from -10 to 20 pass.
    if (offset < -base || offset > end - base) return pos_type(off_type(-1));
    const std::int64_t target = base + offset;
    // Asking for the current position moves nothing, so tellp on an empty buffer gives 0 without
    // allocating.
    if (target != current && !moveTo(target)) return pos_type(off_type(-1));
    return pos_type(target);
}

MemoryFileBuffer::pos_type MemoryFileBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

bool MemoryFileBuffer::copyTo(std::ostream& sink) const {
    std::int64_t left = size();
    for (std::size_t index = 0; left > 0 && sink; ++index) {
        // The last block may be partly filled: 1048581 bytes go out as 1048576 and then 5.
        const std::int64_t count = std::min<std::int64_t>(left, kBlockBytes);
        sink.write(blocks_[index].get(), static_cast<std::streamsize>(count));
        left -= count;
    }
    return static_cast<bool>(sink);
}

}  // namespace vrktool
