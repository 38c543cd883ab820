#ifndef VRK_UTIL_BASICMEMORYSTREAMBUF_H
#define VRK_UTIL_BASICMEMORYSTREAMBUF_H

#include <climits>
#include <cstdint>
#include <ios>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace vrk {

/// A standard stream buffer over a block of memory that the caller owns.
///
/// The get area and the put area both span the whole block; the read and write positions are
/// independent and both start at the block's start. The buffer never allocates, grows, copies or frees
/// memory: reading stops with end-of-file at the block's end (`underflow`), writing stops at the block's
/// end (`overflow` refuses every further character), and `sync` does nothing.
///
/// Ownership: the block must outlive the buffer and stay at its address; the buffer leaves it untouched
/// when destroyed.
template <class Char, class Traits = std::char_traits<Char>>
class BasicMemoryStreamBuf : public std::basic_streambuf<Char, Traits> {
  public:
    using Base = std::basic_streambuf<Char, Traits>;
    using int_type = typename Base::int_type;
    using pos_type = typename Base::pos_type;
    using off_type = typename Base::off_type;

    /// Spans `block[0, size)`; a negative size counts as 0.
    BasicMemoryStreamBuf(Char* block, std::int64_t size) : block_(block), size_(size < 0 ? 0 : size) {
        this->setg(block_, block_, block_ + size_);
        this->setp(block_, block_ + size_);
    }
    ~BasicMemoryStreamBuf() override = default;

    BasicMemoryStreamBuf(const BasicMemoryStreamBuf&) = delete;
    BasicMemoryStreamBuf& operator=(const BasicMemoryStreamBuf&) = delete;

    /// The number of characters between the block's start and the put position.
    std::int64_t putPosition() const { return static_cast<std::int64_t>(this->pptr() - this->pbase()); }

  protected:
    /// Always end-of-file: nothing is ever written beyond the block.
    int_type overflow(int_type) override { return Traits::eof(); }
    /// Always end-of-file: there is nothing to read beyond the block.
    int_type underflow() override { return Traits::eof(); }

    /// Moves the selected positions to `offset` from the beginning, the current position or the end.
    /// Returns the resulting position, or -1 (leaving both positions unchanged) when the target lies
    /// outside the block, the buffer has no block, the current position of both areas is asked for, or
    /// no position is selected. Throws `std::invalid_argument` for an unknown direction.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override {
        if (direction != std::ios_base::beg && direction != std::ios_base::cur &&
            direction != std::ios_base::end) {
            throw std::invalid_argument("invalid seek direction");
        }
        const bool moveInput = (which & std::ios_base::in) != 0;
        const bool moveOutput = (which & std::ios_base::out) != 0;
        if ((!moveInput && !moveOutput) || block_ == nullptr) {
            return pos_type(off_type(-1));
        }
        if (direction == std::ios_base::cur && moveInput && moveOutput) {
            return pos_type(off_type(-1));
        }
        const off_type inputTarget = target(offset, direction, this->gptr() - this->eback());
        const off_type outputTarget = target(offset, direction, this->pptr() - this->pbase());
        if ((moveInput && inputTarget < 0) || (moveOutput && outputTarget < 0)) {
            return pos_type(off_type(-1));
        }
        if (moveInput) {
            this->setg(block_, block_ + inputTarget, block_ + size_);
        }
        if (moveOutput) {
            setPutPosition(outputTarget);
        }
        return pos_type(moveOutput ? outputTarget : inputTarget);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

    int sync() override { return 0; }

  private:
    // The position `offset` away from the chosen base, or -1 when it falls outside [0, size].
    off_type target(off_type offset, std::ios_base::seekdir direction, off_type current) const {
        const off_type base =
            direction == std::ios_base::beg ? 0 : (direction == std::ios_base::cur ? current : size_);
        if ((offset < 0 && offset < -base) || (offset > 0 && offset > size_ - base)) {
            return -1;
        }
        return base + offset;
    }

    void setPutPosition(off_type position) {
        this->setp(block_, block_ + size_);
        // pbump takes an int: move in steps for blocks beyond 2 GiB.
        while (position > 0) {
            const int step = position > INT_MAX ? INT_MAX : static_cast<int>(position);
            this->pbump(step);
            position -= step;
        }
    }

    Char* block_;
    std::int64_t size_;
};

}  // namespace vrk

#endif  // VRK_UTIL_BASICMEMORYSTREAMBUF_H
