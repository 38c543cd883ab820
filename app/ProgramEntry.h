#ifndef VANTOREL_APP_PROGRAMENTRY_H
#define VANTOREL_APP_PROGRAMENTRY_H
// The program entry: version line, working folder, logging, help, options and run settings, the
// choice of the package, the installation settings, then the upload workflow.

#include <string>

namespace vantorel {

// The project's major.minor version ("1.0"), a blank and the build date ("Mmm dd yyyy", day
// space-padded), a blank and the build time ("hh:mm:ss"); the moment of SOURCE_DATE_EPOCH in UTC
// when the build had it set.
std::string buildVersionText();

// Runs one upload and returns the exit code: the workflow's result, or 108 when there is no package,
// the working folder or the log cannot be set up, or install.json is missing or malformed.
int runProgram(int argc, const char* const argv[]);

}  // namespace vantorel

#endif  // VANTOREL_APP_PROGRAMENTRY_H
