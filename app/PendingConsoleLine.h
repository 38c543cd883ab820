#ifndef VANTOREL_APP_PENDINGCONSOLELINE_H
#define VANTOREL_APP_PENDINGCONSOLELINE_H
// Standard error carries the log lines and, during an upload, a progress bar redrawn in place on one
// line. A line drawn in place must be ended before anything else is written there, or the next text
// lands on top of it; and log lines come from more than one thread (the progress reports, a second
// request to stop), so everything written to standard error is written under one lock.

#include <functional>
#include <mutex>

namespace vantorel {

// The lock of standard error: hold it while drawing the bar, while changing what
// setPendingConsoleLine registered, and while writing a log line.
std::recursive_mutex& consoleMutex();

// Registers how to end the line now drawn in place (an empty callable: there is none). Call with
// consoleMutex() held.
void setPendingConsoleLine(std::function<void()> endLine);

// Ends the line drawn in place, if any. Called, with consoleMutex() held, before every log line
// reaches the console.
void endPendingConsoleLine();

}  // namespace vantorel

#endif  // VANTOREL_APP_PENDINGCONSOLELINE_H
