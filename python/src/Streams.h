// Stream buffers over what Python callers pass as a source or target: bytes-like objects and binary
// file objects. The library's readers and writers run on them without the GIL; a buffer that calls
// into Python takes the GIL for each call and keeps the first Python error to raise it afterwards.
#ifndef VRK_PYTHON_STREAMS_H
#define VRK_PYTHON_STREAMS_H

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

namespace vrkpy {

namespace py = pybind11;

/// Reads a bytes-like object in place (bytes, bytearray, memoryview, a numpy array of bytes). The
/// object's buffer is held, so it cannot be resized while it is read.
class BufferInput : public std::streambuf {
  public:
    /// Throws TypeError when `object` offers no contiguous buffer.
    explicit BufferInput(py::handle object);
    ~BufferInput() override;
    BufferInput(const BufferInput&) = delete;
    BufferInput& operator=(const BufferInput&) = delete;

    const char* data() const { return static_cast<const char*>(view_.buf); }
    std::size_t size() const { return static_cast<std::size_t>(view_.len); }

  protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;

  private:
    Py_buffer view_{};
};

/// Reads a binary file object (anything with `readinto`, or `read`) through a buffer of its own.
/// Position 0 of the stream is the file's position when the buffer is made. When the file is
/// seekable, the stream seeks as the library's readers need; otherwise it reads front to back only.
class FileInput : public std::streambuf {
  public:
    /// Made with the GIL held.
    FileInput(py::object file, std::size_t bufferBytes = 1 << 20);
    ~FileInput() override;

    bool seekable() const { return seekable_; }
    /// The first error the file raised, to raise again once the GIL is held (the stream saw an end).
    std::optional<py::error_already_set>& error() { return error_; }

  protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;

  private:
    std::uint64_t position() const { return bufferStart_ + static_cast<std::uint64_t>(gptr() - eback()); }

    py::object file_;
    py::object readinto_;
    py::object read_;
    bool seekable_ = false;
    std::uint64_t origin_ = 0;     // the file's position of stream position 0
    std::uint64_t size_ = 0;       // stream bytes in a seekable file
    std::uint64_t bufferStart_ = 0;  // stream position of the buffer's first byte
    std::uint64_t filePosition_ = 0;  // where the file stands, in stream positions
    std::vector<char> buffer_;
    std::optional<py::error_already_set> error_;
};

/// Writes to a seekable binary file object through a buffer of its own. Position 0 of the stream is
/// the file's position when the buffer is made. Errors as for `FileInput`.
class FileOutput : public std::streambuf {
  public:
    FileOutput(py::object file, std::size_t bufferBytes = 1 << 20);
    ~FileOutput() override;

    std::optional<py::error_already_set>& error() { return error_; }

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    bool flushBuffer();
    bool writeAll(const char* data, std::size_t count);

    py::object file_;
    std::uint64_t origin_ = 0;
    std::uint64_t bufferStart_ = 0;  // stream position of the buffer's first byte
    std::vector<char> buffer_;
    std::optional<py::error_already_set> error_;
};

/// Writes into memory that grows as needed (random access, as the scene writer seeks back to its
/// header).
class MemoryOutput : public std::streambuf {
  public:
    const std::string& bytes() const { return bytes_; }

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

/// True for the objects taken as a path: str and os.PathLike.
bool isPath(py::handle object);

/// Opens the path `source` for binary reading (buffering off) with Python's own `open`, so that a
/// path that cannot be opened raises the OSError subclass the caller expects, with the path in it.
py::object openForReading(py::handle source);

}  // namespace vrkpy

#endif  // VRK_PYTHON_STREAMS_H
