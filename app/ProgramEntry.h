#ifndef VANTOREL_APP_PROGRAMENTRY_H
#define VANTOREL_APP_PROGRAMENTRY_H
// The program entry: version line, working folder, logging, help, options and run settings, the
// choice of the package, the installation settings, then the upload workflow.

#include <string>

namespace vantorel {

// "1.0 " followed by the build date ("Mmm dd yyyy", day space-padded) and time ("hh:mm:ss").
std::string buildVersionText();

// Runs one upload and returns the exit code: the workflow's result, or 108 when there is no package,
// the working folder or the log cannot be set up, or install.json is missing or malformed.
int runProgram(int argc, const char* const argv[]);

}  // namespace vantorel

#endif  // VANTOREL_APP_PROGRAMENTRY_H
