#ifndef VANTOREL_APP_MAINLOG_H
#define VANTOREL_APP_MAINLOG_H
// The log of the program entry and the upload workflow.

#include <Poco/Logger.h>

namespace vantorel {

// The logger "Main".
Poco::Logger& mainLog();

// Logs "exit code: %d" with `code` under "Main" and returns `code`.
int logExitCode(int code);

}  // namespace vantorel

#endif  // VANTOREL_APP_MAINLOG_H
