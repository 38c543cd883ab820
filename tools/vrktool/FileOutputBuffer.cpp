/*
 * Gathers stream output in a block of memory, passes it to a C file and remembers the first system
 * error. Every path that hands bytes on ends in write, which advances position_ and refuses to
 * work once an error is stored. The logical position is position_ plus the bytes still in the put
 * area; position_ starts at 0, so the file is expected to be at its beginning when attached.
 */
#include "FileOutputBuffer.h"

#include <cerrno>
#include <cstring>

#include "platform/StdioFiles.h"

namespace vrktool {

namespace platform = vantorel::platform;

FileOutputBuffer::FileOutputBuffer(std::FILE* file, std::size_t capacity) : file_(file), storage_(capacity) {
    resetPutArea();
}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type character) {
    if (!writePending()) return traits_type::eof();
    // With a capacity of 0 there is no put area to store the character in, so it goes straight to
    // the file.
    if (storage_.empty() && !traits_type::eq_int_type(character, traits_type::eof())) {
        const char byte = traits_type::to_char_type(character);
        return write(&byte, 1) ? character : traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    // An eof argument only asks for draining; not_eof keeps that success from looking like a
    // failure.
    return traits_type::not_eof(character);
}

std::streamsize FileOutputBuffer::xsputn(const char* data, std::streamsize count) {
    if (count <= 0) return 0;
    if (count <= epptr() - pptr()) {
        std::memcpy(pptr(), data, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    if (!writePending()) return 0;
    // A block as large as the whole buffer skips the copy. With capacity 0 both sides leave
    // nothing to fit, so everything takes the direct write.
    if (count < epptr() - pptr()) {
        std::memcpy(pptr(), data, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    return write(data, static_cast<std::size_t>(count)) ? count : 0;
}

int FileOutputBuffer::sync() {
    if (!writePending()) return -1;
    errno = 0;
    if (std::fflush(file_) != 0) return noteError();
    return 0;
}

// Only the positions that the scene writer uses: the current one, and absolute ones.
FileOutputBuffer::pos_type FileOutputBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    if ((which & std::ios_base::out) == 0 || direction == std::ios_base::end) return pos_type(off_type(-1));
    // With 100 bytes handed on and 20 pending the current position is 120, and asking for it
    // writes nothing.
    const off_type current = position_ + (pptr() - pbase());
    if (direction == std::ios_base::cur && offset == 0) return pos_type(current);
    const off_type target = direction == std::ios_base::beg ? offset : current + offset;
    // Pending bytes belong before the old position, so they must reach the file before it moves.
    if (target < 0 || !writePending()) return pos_type(off_type(-1));
    errno = 0;
    if (!platform::seekFile(file_, target)) {
        noteError();
        return pos_type(off_type(-1));
    }
    position_ = target;
    return pos_type(target);
}

FileOutputBuffer::pos_type FileOutputBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

int FileOutputBuffer::noteError() {
    // Later failures don't replace the first one. Callers clear errno beforehand so that no stale
    // number is picked up; EIO stands in when the library sets none.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return -1;
}

bool FileOutputBuffer::write(const char* data, std::size_t count) {
    if (error_ != 0) return false;
    errno = 0;
    if (std::fwrite(data, 1, count, file_) != count) {
        noteError();
        return false;
    }
    position_ += static_cast<off_type>(count);
    return true;
}

// Writes what the put area holds and empties it.
bool FileOutputBuffer::writePending() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // This only moves pointers, so the bytes are still in storage_ for the write below. If that
    // write fails they are dropped, not retried.
    resetPutArea();
    return pending == 0 ? error_ == 0 : write(storage_.data(), pending);
}

std::string writeFailureReason(const std::ostream& stream, const std::string& fallback) {
    const auto* buffer = dynamic_cast<const FileOutputBuffer*>(stream.rdbuf());
    return buffer != nullptr && buffer->error() != 0 ? platform::errorNumberText(buffer->error()) : fallback;
}

}  // namespace vrktool
