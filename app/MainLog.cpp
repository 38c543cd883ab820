/*
 * Hands out one named logger and logs exit codes through it.
 */
#include "app/MainLog.h"

namespace vantorel {

Poco::Logger& mainLog() { return Poco::Logger::get("Main"); }

int logExitCode(int code) {
    mainLog().information("exit code: %d", code);
    return code;
}

}  // namespace vantorel
