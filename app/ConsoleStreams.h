#ifndef VANTOREL_APP_CONSOLESTREAMS_H
#define VANTOREL_APP_CONSOLESTREAMS_H
// Standard output and standard error as the program writes to them: UTF-8 text, handed on a whole
// line at a time, so that a console shows it whatever its code page.

#include <streambuf>
#include <string>

#include "platform/ConsoleText.h"

namespace vantorel {

// A stream buffer that takes the program's UTF-8 text and hands it on when a line ends or the stream
// is flushed (a progress bar drawn in place is flushed without a line break): to a console window as
// UTF-16 (platform::writeToConsole); anywhere else (a file, a pipe, a terminal on Linux) converted to
// the console's encoding (platform::toConsoleEncoding) and written to `bytes`, which must outlive it.
// A write to `bytes` that fails makes the stream bad; the text is lost.
class ConsoleTextBuffer : public std::streambuf {
  public:
    ConsoleTextBuffer(platform::StandardStream stream, std::streambuf* bytes);

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    // Hands on the complete lines gathered so far; false when writing them failed.
    bool handOnLines();
    bool handOn(std::size_t length);

    platform::StandardStream stream;
    std::streambuf* bytes;
    std::string pending;
};

// For as long as it lives, std::cout writes through a ConsoleTextBuffer for standard output, and
// std::cerr and std::clog through one for standard error. Flushes them and puts their own buffers
// back when it ends. Create it on the main thread before anything is written.
class ConsoleTextStreams {
  public:
    ConsoleTextStreams();
    ~ConsoleTextStreams();
    ConsoleTextStreams(const ConsoleTextStreams&) = delete;
    ConsoleTextStreams& operator=(const ConsoleTextStreams&) = delete;

  private:
    std::streambuf* outputBytes;
    std::streambuf* errorBytes;
    std::streambuf* logBytes;
    ConsoleTextBuffer output;
    ConsoleTextBuffer error;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_CONSOLESTREAMS_H
