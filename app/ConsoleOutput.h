#ifndef VANTOREL_APP_CONSOLEOUTPUT_H
#define VANTOREL_APP_CONSOLEOUTPUT_H
// Standard error carries the log lines and, during an upload, a progress bar redrawn in place on one
// line. A line drawn in place must be ended before anything else is written there, or the next text
// lands on top of it; and log lines come from more than one thread (the progress reports, a second
// request to stop), so everything written to standard error is written under one lock. The program
// makes one ConsoleOutput and hands it to the log channels and to the upload workflow, which draws
// the bar.

#include <functional>
#include <mutex>
#include <ostream>
#include <string>

namespace vantorel {

class ConsoleOutput {
  public:
    // Log lines go to `out` (standard error for the run); it must outlive this object.
    explicit ConsoleOutput(std::ostream& out) : out(out) {}
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // The lock of standard error: hold it while drawing the bar and while changing what
    // setPendingLine registered. writeLine takes it itself.
    std::recursive_mutex& mutex() { return lock; }

    // Registers how to end the line now drawn in place (an empty callable: there is none). Call with
    // mutex() held.
    void setPendingLine(std::function<void()> endLine);

    // Ends the line drawn in place, if any, then writes `text` and a line break, under the lock. A
    // stream that fails (closed, gone with its terminal) loses the line and nothing else happens.
    void writeLine(const std::string& text);

  private:
    std::ostream& out;
    std::recursive_mutex lock;
    std::function<void()> pendingLine;
};

}  // namespace vantorel

#endif  // VANTOREL_APP_CONSOLEOUTPUT_H
