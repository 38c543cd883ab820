#ifndef VANTOREL_PLATFORM_COMMANDLINE_H
#define VANTOREL_PLATFORM_COMMANDLINE_H

#include <string>
#include <vector>

namespace vantorel::platform {

// The arguments after the program name, in the program's own text form: on Linux the bytes as the
// process received them (a path opens as given, whatever the locale); on Windows the command line's
// UTF-16 text (GetCommandLineW) converted to UTF-8, so no character is lost to the ANSI code page.
// `argc` and `argv` are main's.
std::vector<std::string> commandLineArguments(int argc, const char* const argv[]);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_COMMANDLINE_H
