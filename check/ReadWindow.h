// ReadWindow: a stream's bytes read a mebibyte at a time, for reading a zip's central directory
// record by record with memory that stays the same whatever the directory's size.
#ifndef VRK_CHECK_READWINDOW_H
#define VRK_CHECK_READWINDOW_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrk {

/// The bytes of one stretch of a stream, held for reading a central directory: a record (at most
/// 46 + 3 * 65535 bytes) always fits.
class ReadWindow {
  public:
    static constexpr std::size_t kBytes = std::size_t(1) << 20;

    /// The `count` bytes at `offset`: from the window when they are in it, else read into it from
    /// `offset` on, up to `end` (at least `count` bytes, at most kBytes unless `count` is more) with
    /// `read(offset, data, size)`, which returns how many bytes it put at `data`. Null when fewer than
    /// `count` could be read. What it returns stays valid until the next call.
    template <typename Read>
    const unsigned char* bytesAt(std::uint64_t offset, std::size_t count, std::uint64_t end, Read&& read) {
        if (offset >= start_ && offset - start_ <= held_ && held_ - (offset - start_) >= count) {
            return bytes_.data() + (offset - start_);
        }
        const std::uint64_t wanted =
            std::max<std::uint64_t>(count, std::min<std::uint64_t>(kBytes, end > offset ? end - offset : 0));
        bytes_.resize(static_cast<std::size_t>(wanted));
        start_ = offset;
        held_ = 0;
        held_ = read(offset, bytes_.data(), bytes_.size());
        return held_ >= count ? bytes_.data() : nullptr;
    }

  private:
    std::vector<unsigned char> bytes_;
    std::uint64_t start_ = 0;
    std::size_t held_ = 0;
};

}  // namespace vrk

#endif  // VRK_CHECK_READWINDOW_H
