#include "app/ConsoleStreams.h"

#include <iostream>

namespace vantorel {

// The saved pointers are declared before the two buffers and so are set when these take them. cerr
// and clog share one buffer, which keeps their text in the order written.
ConsoleTextStreams::ConsoleTextStreams()
    : outputBytes(std::cout.rdbuf()),
      errorBytes(std::cerr.rdbuf()),
      logBytes(std::clog.rdbuf()),
      output(platform::StandardStream::Output, outputBytes),
      error(platform::StandardStream::Error, errorBytes) {
    std::cout.rdbuf(&output);
    std::cerr.rdbuf(&error);
    std::clog.rdbuf(&error);
}

ConsoleTextStreams::~ConsoleTextStreams() {
    // Flushed while the buffers are still installed, since pending text would be lost with them.
    // Flushing cerr covers clog too.
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(outputBytes);
    std::cerr.rdbuf(errorBytes);
    std::clog.rdbuf(logBytes);
}

}  // namespace vantorel
