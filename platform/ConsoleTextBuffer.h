#ifndef VANTOREL_PLATFORM_CONSOLETEXTBUFFER_H
#define VANTOREL_PLATFORM_CONSOLETEXTBUFFER_H

// Standard output or standard error as a program writes text to it: UTF-8, handed on a whole line at
// a time, so that a console window shows it whatever its code page.

#include "platform/ConsoleText.h"

#include <streambuf>
#include <string>

namespace vantorel::platform {

// What becomes of the text where the stream is no console window (a file, a pipe, a terminal on
// Linux).
enum class NonConsoleText {
    ConsoleEncoding,  // converted to the console's encoding (toConsoleEncoding): messages for a person
    AsWritten,        // the bytes as written: names in the program's own text, output for programs
};

// A stream buffer that takes the program's UTF-8 text and hands it on when a line ends or the stream
// is flushed (a progress bar drawn in place is flushed without a line break), and what is left when
// it goes: to a console window as UTF-16 in one call (writeToConsole); anywhere else, and when the
// text is no valid UTF-8, as `form` says, to `bytes` (flushed when the stream is). `bytes` stays the
// caller's and must outlive the buffer. A write to `bytes` that fails makes the stream bad; that
// text is lost.
class ConsoleTextBuffer : public std::streambuf {
  public:
    ConsoleTextBuffer(StandardStream stream, std::streambuf* bytes,
                      NonConsoleText form = NonConsoleText::ConsoleEncoding);
    ~ConsoleTextBuffer() override;
    ConsoleTextBuffer(const ConsoleTextBuffer&) = delete;
    ConsoleTextBuffer& operator=(const ConsoleTextBuffer&) = delete;

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    // Hands on the complete lines gathered so far; false when writing them failed.
    bool handOnLines();
    bool handOn(std::size_t length);

    StandardStream stream;
    std::streambuf* bytes;
    NonConsoleText form;
    std::string pending;
};

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_CONSOLETEXTBUFFER_H
