// FileOutputBuffer: a stream buffer over a C file that remembers why writing failed.
#ifndef VRKTOOL_FILEOUTPUTBUFFER_H
#define VRKTOOL_FILEOUTPUTBUFFER_H

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace vrktool {

/// A stream buffer that writes to a C file and keeps the system error number of the first failed
/// write, flush or seek, which a `std::ostream` alone loses (it only turns bad).
///
/// Bytes are gathered here (`capacity`, 256 KiB unless told; 0 hands every write on at once) and
/// handed on with `fwrite`; turn the file's own buffering off
/// (`setvbuf(file, nullptr, _IONBF, 0)`) so that every system error shows at the write that caused it.
/// After the first failure nothing more is written. Seeking (to an absolute position, or asking for the
/// current one) works where the file can seek. The file stays the caller's: it must outlive the buffer
/// and is never closed here. Nothing is handed on at destruction: flush the stream first.
class FileOutputBuffer : public std::streambuf {
  public:
    static constexpr std::size_t defaultCapacity = 256 * 1024;

    explicit FileOutputBuffer(std::FILE* file, std::size_t capacity = defaultCapacity);

    /// The system error number of the first failed operation; 0 while all went well.
    int error() const { return error_; }

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    void resetPutArea() { setp(storage_.data(), storage_.data() + storage_.size()); }
    int noteError();
    bool write(const char* data, std::size_t count);
    bool writePending();

    std::FILE* file_;
    std::vector<char> storage_;
    off_type position_ = 0;
    int error_ = 0;
};

/// Why writing `stream` failed, in the system's words, when its buffer is a `FileOutputBuffer` that saw
/// a system error; otherwise `fallback`.
std::string writeFailureReason(const std::ostream& stream, const std::string& fallback);

}  // namespace vrktool

#endif  // VRKTOOL_FILEOUTPUTBUFFER_H
