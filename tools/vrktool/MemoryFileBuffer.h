// MemoryFileBuffer: a seekable stream buffer that holds a whole written file in memory.
#ifndef VRKTOOL_MEMORYFILEBUFFER_H
#define VRKTOOL_MEMORYFILEBUFFER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

namespace vrktool {

/// Gathers a file whose writer seeks back (the scene writer completes its header last), so that it can
/// go to an output that cannot seek once it is complete.
///
/// The bytes are kept in blocks of 1 MiB: the memory taken is the file's size rounded up to a block,
/// and growing never copies what was written. Seeking works to any position from the start up to the
/// end of the farthest write. When memory runs out the write fails (the stream turns bad) and `error()`
/// is ENOMEM.
class MemoryFileBuffer : public std::streambuf {
  public:
    MemoryFileBuffer();

    /// The number of bytes written: the end of the farthest write.
    std::int64_t size() const;
    /// ENOMEM once memory ran out; 0 while all went well.
    int error() const { return error_; }
    /// Hands the bytes [0, size()) to `sink` in order; false when the sink refuses them (its state and
    /// buffer then tell why).
    bool copyTo(std::ostream& sink) const;

  protected:
    int_type overflow(int_type character) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    std::int64_t position() const;
    /// Makes `target` the put position, adding blocks up to it; false when memory ran out.
    bool moveTo(std::int64_t target);

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_ = 0;  // the block the put area covers
    std::int64_t end_ = 0;   // the farthest write as known when the put area last moved
    int error_ = 0;
};

}  // namespace vrktool

#endif  // VRKTOOL_MEMORYFILEBUFFER_H
