#include "platform/PositionalFileBuffer.h"

#include <cerrno>

namespace vantorel::platform {

bool PositionalFileBuffer::open(const std::string& path) {
    int error = 0;
    if (file_.open(path, error)) return true;
    errno = error;
    return false;
}

std::int64_t PositionalFileBuffer::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) const {
    int error = 0;
    return file_.read(offset, into, count, error);
}

std::streamsize PositionalFileBuffer::xsgetn(char* buffer, std::streamsize count) {
    beforeRead();
    std::streamsize taken = 0;
    if (count > 0 && gptr() != egptr()) {
        buffer[taken++] = *gptr();
        setg(nullptr, nullptr, nullptr);
    }
    if (taken < count) taken += static_cast<std::streamsize>(readOrThrow(buffer + taken, static_cast<std::size_t>(count - taken)));
    return taken;
}

std::streambuf::int_type PositionalFileBuffer::underflow() {
    beforeRead();
    if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
    if (readOrThrow(&lookedAt_, 1) == 0) return traits_type::eof();
    setg(&lookedAt_, &lookedAt_, &lookedAt_ + 1);
    return traits_type::to_int_type(lookedAt_);
}

std::streambuf::pos_type PositionalFileBuffer::seekoff(off_type offset, std::ios::seekdir direction,
                                                       std::ios::openmode) {
    std::int64_t base = static_cast<std::int64_t>(position_) - (egptr() - gptr());
    if (direction == std::ios::beg) base = 0;
    if (direction == std::ios::end) {
        int error = 0;
        base = file_.size(error);
        if (base < 0) return pos_type(off_type(-1));
    }
    const std::int64_t target = base + offset;
    if (target < 0) return pos_type(off_type(-1));
    position_ = static_cast<std::uint64_t>(target);
    setg(nullptr, nullptr, nullptr);
    return pos_type(off_type(target));
}

std::streambuf::pos_type PositionalFileBuffer::seekpos(pos_type target, std::ios::openmode which) {
    return seekoff(off_type(target), std::ios::beg, which);
}

std::int64_t PositionalFileBuffer::readOrThrow(char* into, std::size_t count) {
    int error = 0;
    const std::int64_t got = file_.read(position_, into, count, error);
    if (got < 0) {
        errno = error;
        throw ReadFailed();
    }
    position_ += static_cast<std::uint64_t>(got);
    return got;
}

}  // namespace vantorel::platform
