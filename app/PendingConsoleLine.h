#ifndef VANTOREL_APP_PENDINGCONSOLELINE_H
#define VANTOREL_APP_PENDINGCONSOLELINE_H
// Standard error carries the log lines and, during an upload, a progress bar redrawn in place on one
// line. A line drawn in place must be ended before anything else is written there, or the next text
// lands on top of it.

#include <functional>

namespace vantorel {

// Registers how to end the line now drawn in place (an empty callable: there is none). One thread.
void setPendingConsoleLine(std::function<void()> endLine);

// Ends the line drawn in place, if any. Called before every log line reaches the console.
void endPendingConsoleLine();

}  // namespace vantorel

#endif  // VANTOREL_APP_PENDINGCONSOLELINE_H
