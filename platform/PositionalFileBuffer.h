#ifndef VANTOREL_PLATFORM_POSITIONALFILEBUFFER_H
#define VANTOREL_PLATFORM_POSITIONALFILEBUFFER_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <ios>
#include <streambuf>
#include <string>

#include "platform/PositionalFile.h"

namespace vantorel::platform {

// A stream buffer that reads a PositionalFile in order (and seeks), while other threads may read
// the same open file at any offset through `readAt`: both see the same bytes whatever happens to
// the file's name meanwhile. It keeps no bytes of its own but the one a look ahead takes, so a read
// asks the file for just what the stream asked for (a read of a mebibyte is one system call).
// A read error throws (the stream turns that into its bad bit) with errno saying why.
class PositionalFileBuffer : public std::streambuf {
  public:
    // False, with errno set, when the file does not open.
    bool open(const std::string& path);
    // As PositionalFile::read, for any thread; -1 on a read error.
    virtual std::int64_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) const;

    struct ReadFailed : std::exception {};

  protected:
    // Called before every read in order; may throw to fail it.
    virtual void beforeRead() const {}

    std::streamsize xsgetn(char* buffer, std::streamsize count) override;
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios::seekdir direction, std::ios::openmode which) override;
    pos_type seekpos(pos_type target, std::ios::openmode which) override;

  private:
    std::int64_t readOrThrow(char* into, std::size_t count);

    PositionalFile file_;
    std::uint64_t position_ = 0;  // of the next byte read from the file (after `lookedAt_`)
    char lookedAt_ = 0;           // the byte a look ahead read, while it is the get area
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_POSITIONALFILEBUFFER_H
