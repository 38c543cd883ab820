// ConsoleTextBuffer: vrktool's text for standard output or standard error, whole lines at a time.
#ifndef VRKTOOL_CONSOLETEXTBUFFER_H
#define VRKTOOL_CONSOLETEXTBUFFER_H

#include <cstdio>
#include <streambuf>
#include <string>

namespace vrktool {

/// A stream buffer for the program's messages and results: text written to it is handed on when a
/// line ends or the stream is flushed. A console window gets it as UTF-16 in one call
/// (`writeToConsole`), so that a name shows whatever the console's code page; anything else (a file,
/// a pipe, a terminal on POSIX) gets the bytes as written (names in UTF-8) through `fwrite`. What is
/// left is handed on when the buffer goes. The file stays the caller's and must outlive the buffer.
/// A failed write makes the stream bad.
class ConsoleTextBuffer : public std::streambuf {
  public:
    explicit ConsoleTextBuffer(std::FILE* file);
    ~ConsoleTextBuffer() override;
    ConsoleTextBuffer(const ConsoleTextBuffer&) = delete;
    ConsoleTextBuffer& operator=(const ConsoleTextBuffer&) = delete;

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    bool handOnLines();
    bool handOn(std::size_t length);

    std::FILE* file_;
    std::string pending_;
};

}  // namespace vrktool

#endif  // VRKTOOL_CONSOLETEXTBUFFER_H
