/*
 * Adapts Python buffers and file objects to std::streambuf so that C++ stream code can read and
 * write them, and also collects output in memory. Both file classes map stream position 0 to the
 * file position found at construction (origin_) and keep bufferStart_ as the stream position of
 * the buffer's first byte, so a position is bufferStart_ plus the offset into the buffer. A Python
 * exception raised during a transfer is caught and stored in error_, and the stream reports end of
 * file or failure instead. The code that drives the stream has to look at error() afterwards to
 * tell such a stop from a real end.
 */
#include "Streams.h"

#include <algorithm>
#include <cstring>

namespace vrkpy {

namespace {

using pos_type = std::streambuf::pos_type;
// The value a streambuf seek returns to report failure.
const pos_type kNoPosition = pos_type(std::streamoff(-1));

// The position `offset` from `direction`, or -1 when it would lie before the start.
std::int64_t seekTarget(std::streamoff offset, std::ios_base::seekdir direction, std::uint64_t current,
                        std::uint64_t end) {
    // A start of `beg` leaves base at 0. With current 10, an offset of -4 from `cur` gives 6,
    // while -12 gives -2 and so -1.
    std::int64_t base = 0;
    if (direction == std::ios_base::cur) base = static_cast<std::int64_t>(current);
    if (direction == std::ios_base::end) base = static_cast<std::int64_t>(end);
    const std::int64_t target = base + static_cast<std::int64_t>(offset);
    return target < 0 ? -1 : target;
}

// The view neither copies nor owns the bytes, so `data` must stay valid for as long as Python uses
// the view.
py::memoryview memoryOf(char* data, std::size_t count, bool readOnly) {
    return py::memoryview::from_memory(data, static_cast<py::ssize_t>(count), readOnly);
}

}  // namespace

// A bytes object fails both tests, although Python's own open would accept it as a path, so it can
// be treated as content.
bool isPath(py::handle object) { return PyUnicode_Check(object.ptr()) || py::hasattr(object, "__fspath__"); }

py::object openForReading(py::handle source) {
    // With buffering 0 Python returns a raw file, whose reads may deliver fewer bytes than asked
    // for; FileInput::underflow accepts such short counts.
    return py::module_::import("io").attr("open")(source, "rb", py::arg("buffering") = 0);
}

// --- BufferInput

BufferInput::BufferInput(py::handle object) {
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) {
        // The pending Python error is cleared first, because the TypeError thrown next replaces
        // it.
        PyErr_Clear();
        throw py::type_error("expected a path, a bytes-like object or a binary file object, got " +
                             std::string(py::str(py::type::of(object).attr("__name__"))));
    }
    char* begin = static_cast<char*>(view_.buf);
    // The whole object becomes the get area at once, so no underflow is needed: running out of it
    // is the end of the stream.
    setg(begin, begin, begin + view_.len);
}

BufferInput::~BufferInput() { PyBuffer_Release(&view_); }

BufferInput::pos_type BufferInput::seekoff(off_type offset, std::ios_base::seekdir direction,
                                           std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return kNoPosition;
    const std::int64_t target = seekTarget(offset, direction, static_cast<std::uint64_t>(gptr() - eback()), size());
    // A target equal to size() is allowed and leaves the stream at its end; anything beyond it
    // fails without moving.
    if (target < 0 || static_cast<std::uint64_t>(target) > size()) return kNoPosition;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

BufferInput::pos_type BufferInput::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize BufferInput::showmanyc() { return egptr() - gptr(); }

// --- FileInput

FileInput::FileInput(py::object file, std::size_t bufferBytes) : file_(std::move(file)), buffer_(bufferBytes) {
    // readinto is preferred because it fills buffer_ directly, while read returns a bytes object
    // that must be copied.
    if (py::hasattr(file_, "readinto")) {
        readinto_ = file_.attr("readinto");
    } else if (py::hasattr(file_, "read")) {
        read_ = file_.attr("read");
    } else {
        throw py::type_error("expected a path, a bytes-like object or a binary file object");
    }
    seekable_ = py::hasattr(file_, "seekable") && file_.attr("seekable")().cast<bool>();
    // The size is measured by seeking to the end and back. With the file at 100 and its end at
    // 250, origin_ is 100 and size_ is 150. The return to origin_ matters because filePosition_
    // starts at 0 and underflow trusts it.
    if (seekable_) {
        origin_ = file_.attr("tell")().cast<std::uint64_t>();
        const std::uint64_t end = file_.attr("seek")(0, 2).cast<std::uint64_t>();
        file_.attr("seek")(origin_);
        size_ = end > origin_ ? end - origin_ : 0;
    }
    // An empty get area makes the first read call underflow.
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

FileInput::~FileInput() {
    // Dropping the references needs the GIL. They are emptied in the body because members are
    // destroyed only after `gil` has been released.
    py::gil_scoped_acquire gil;
    file_ = py::object();
    readinto_ = py::object();
    read_ = py::object();
}

FileInput::int_type FileInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::uint64_t wanted = position();
    // After a stored error the file is not called again, and a seekable file is not asked for
    // bytes at or past size_.
    if (error_ || (seekable_ && wanted >= size_)) return traits_type::eof();
    std::size_t got = 0;
    {
        py::gil_scoped_acquire gil;
        try {
            // Seeks only when the file stands elsewhere, as after seekoff has dropped the buffer;
            // sequential reads go without the extra call.
            if (seekable_ && wanted != filePosition_) file_.attr("seek")(origin_ + wanted);
            filePosition_ = wanted;
            std::size_t room = buffer_.size();
            // Limits the read to the size measured at construction, so bytes appended to the file
            // later are not delivered.
            if (seekable_) room = static_cast<std::size_t>(std::min<std::uint64_t>(room, size_ - wanted));
            if (readinto_) {
                py::object count = readinto_(memoryOf(buffer_.data(), room, false));
                // None, which a non-blocking raw file returns when it has no data, counts as zero
                // bytes and therefore as an end.
                got = count.is_none() ? 0 : count.cast<std::size_t>();
                if (got > room) {
                    // A file object that claims more than the buffer holds must not make the stream
                    // read past it.
                    PyErr_SetString(PyExc_ValueError, "readinto() returned more bytes than were asked for");
                    throw py::error_already_set();
                }
            } else {
                const std::string bytes = py::bytes(read_(room));
                // Whatever read returns beyond `room` is ignored, so the copy cannot overrun
                // buffer_.
                got = std::min(bytes.size(), room);
                std::memcpy(buffer_.data(), bytes.data(), got);
            }
            filePosition_ += got;
        } catch (py::error_already_set& failure) {
            error_.emplace(std::move(failure));
            got = 0;
        }
    }
    // Set together with the get area, even when nothing was read, so that position() still gives
    // `wanted`.
    bufferStart_ = wanted;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return got == 0 ? traits_type::eof() : traits_type::to_int_type(*gptr());
}

FileInput::pos_type FileInput::seekoff(off_type offset, std::ios_base::seekdir direction,
                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return kNoPosition;
    const std::uint64_t current = position();
    if (!seekable_) {
        // Front to back only: the position can be told, not changed.
        return offset == 0 && direction != std::ios_base::end ? pos_type(std::streamoff(current)) : kNoPosition;
    }
    const std::int64_t target = seekTarget(offset, direction, current, size_);
    if (target < 0) return kNoPosition;
    const std::uint64_t held = static_cast<std::uint64_t>(egptr() - eback());
    const std::uint64_t wanted = static_cast<std::uint64_t>(target);
    // A target inside the buffer, or just at its end, only moves the read pointer. With
    // bufferStart_ 100 and 50 bytes held, 100 to 150 keep the buffer and 151 drops it. The file
    // itself is moved later by underflow, so no Python call is made here.
    if (wanted >= bufferStart_ && wanted <= bufferStart_ + held) {
        setg(eback(), eback() + (wanted - bufferStart_), egptr());
    } else {
        bufferStart_ = wanted;
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }
    return pos_type(target);
}

FileInput::pos_type FileInput::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize FileInput::showmanyc() {
    // Zero here means that the amount left is unknown, whereas the -1 below states that a seekable
    // file has no more.
    if (!seekable_) return egptr() - gptr();
    const std::uint64_t current = position();
    return current < size_ ? static_cast<std::streamsize>(size_ - current) : -1;
}

// --- FileOutput

FileOutput::FileOutput(py::object file, std::size_t bufferBytes) : file_(std::move(file)), buffer_(bufferBytes) {
    origin_ = file_.attr("tell")().cast<std::uint64_t>();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileOutput::~FileOutput() {
    // Pending bytes are not written here, so the stream must be flushed before it is destroyed.
    // The reference is dropped while the GIL is held.
    py::gil_scoped_acquire gil;
    file_ = py::object();
}

bool FileOutput::writeAll(const char* data, std::size_t count) {
    if (error_) return false;
    py::gil_scoped_acquire gil;
    try {
        // A raw file may take only part of the data: if write returns 4 for 10 bytes, the loop
        // offers the remaining 6.
        while (count > 0) {
            py::object written = file_.attr("write")(memoryOf(const_cast<char*>(data), count, true));
            const std::size_t done = written.is_none() ? 0 : written.cast<std::size_t>();
            // A larger count would make the unsigned `count` wrap around in the subtraction below.
            if (done > count) {
                PyErr_SetString(PyExc_ValueError, "write() returned more bytes than it was given");
                throw py::error_already_set();
            }
            // Without this check, a file that keeps taking nothing would make the loop run
            // forever.
            if (done == 0) {
                PyErr_SetString(PyExc_BlockingIOError, "the file took no bytes");
                throw py::error_already_set();
            }
            data += done;
            count -= done;
        }
        return true;
    } catch (py::error_already_set& failure) {
        error_.emplace(std::move(failure));
        return false;
    }
}

bool FileOutput::flushBuffer() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    const bool written = pending == 0 || writeAll(pbase(), pending);
    // The buffer is emptied and bufferStart_ advanced whatever the outcome; after a failure error_
    // makes writeAll refuse further data.
    bufferStart_ += pending;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

FileOutput::int_type FileOutput::overflow(int_type character) {
    if (!flushBuffer()) return traits_type::eof();
    // An eof argument asks only for the flush, and not_eof turns it into a value that signals
    // success.
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
}

std::streamsize FileOutput::xsputn(const char* data, std::streamsize count) {
    const std::size_t size = static_cast<std::size_t>(count);
    if (size == 0) return 0;
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(size));
        return count;
    }
    // With the default buffer of 1,048,576 bytes holding 1,000,000, a write of 100,000 does not
    // fit, so the buffer is flushed and then takes the new data. Data at least as large as the
    // buffer goes straight to the file, after the flush so that the order is kept.
    if (!flushBuffer()) return 0;
    if (size >= buffer_.size()) {
        if (!writeAll(data, size)) return 0;
        bufferStart_ += size;
        return count;
    }
    std::memcpy(pptr(), data, size);
    pbump(static_cast<int>(size));
    return count;
}

int FileOutput::sync() { return flushBuffer() ? 0 : -1; }

FileOutput::pos_type FileOutput::seekoff(off_type offset, std::ios_base::seekdir direction,
                                         std::ios_base::openmode which) {
    if (!(which & std::ios_base::out)) return kNoPosition;
    const std::uint64_t current = bufferStart_ + static_cast<std::uint64_t>(pptr() - pbase());
    // Asking for the position is answered without flushing or calling Python.
    if (offset == 0 && direction == std::ios_base::cur) return pos_type(std::streamoff(current));
    // Pending bytes belong at the old position, so they must reach the file before it moves.
    if (!flushBuffer()) return kNoPosition;
    py::gil_scoped_acquire gil;
    try {
        std::uint64_t end = 0;
        if (direction == std::ios_base::end) {
            const std::uint64_t fileEnd = file_.attr("seek")(0, 2).cast<std::uint64_t>();
            end = fileEnd > origin_ ? fileEnd - origin_ : 0;
        }
        const std::int64_t target = seekTarget(offset, direction, current, end);
        if (target < 0) return kNoPosition;
        file_.attr("seek")(origin_ + static_cast<std::uint64_t>(target));
        bufferStart_ = static_cast<std::uint64_t>(target);
        return pos_type(target);
    } catch (py::error_already_set& failure) {
        // flushBuffer succeeds when nothing is pending, even with an error stored earlier, so the
        // first error is kept here.
        if (!error_) error_.emplace(std::move(failure));
        return kNoPosition;
    }
}

FileOutput::pos_type FileOutput::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

// --- MemoryOutput

MemoryOutput::int_type MemoryOutput::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    const char byte = traits_type::to_char_type(character);
    // No put area is ever set, so single characters arrive here and take the same path as blocks.
    xsputn(&byte, 1);
    return character;
}

std::streamsize MemoryOutput::xsputn(const char* data, std::streamsize count) {
    const std::size_t size = static_cast<std::size_t>(count);
    if (size == 0) return 0;
    if (position_ + size > bytes_.size()) {
        // Capacity at least doubles, which keeps many small writes cheap: at 100 bytes full, one
        // more reserves 200, while 150 more reserve 250.
        if (position_ + size > bytes_.capacity()) bytes_.reserve(std::max(bytes_.capacity() * 2, position_ + size));
        // Also fills a gap left by a seek past the end: with 8 bytes held and position_ 12,
        // writing 4 resizes to 16 and bytes 8 to 11 are zero.
        bytes_.resize(position_ + size);
    }
    std::memcpy(&bytes_[position_], data, size);
    position_ += size;
    return count;
}

MemoryOutput::pos_type MemoryOutput::seekoff(off_type offset, std::ios_base::seekdir direction,
                                             std::ios_base::openmode which) {
    if (!(which & std::ios_base::out)) return kNoPosition;
    const std::int64_t target = seekTarget(offset, direction, position_, bytes_.size());
    if (target < 0) return kNoPosition;
    // The position may lie past the end; bytes_ grows only at the next write.
    position_ = static_cast<std::size_t>(target);
    return pos_type(target);
}

MemoryOutput::pos_type MemoryOutput::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace vrkpy
