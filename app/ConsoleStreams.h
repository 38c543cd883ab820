#ifndef VANTOREL_APP_CONSOLESTREAMS_H
#define VANTOREL_APP_CONSOLESTREAMS_H
// Standard output and standard error as the program writes to them: UTF-8 text, handed on a whole
// line at a time, so that a console shows it whatever its code page.

#include <streambuf>

#include "platform/ConsoleTextBuffer.h"

namespace vantorel {

// The program's text for standard output and standard error: whole lines, converted to the console's
// encoding where the stream is no console window.
using ConsoleTextBuffer = platform::ConsoleTextBuffer;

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
