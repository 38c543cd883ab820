#ifndef VANTOREL_PLATFORM_EXECUTABLEPATH_H
#define VANTOREL_PLATFORM_EXECUTABLEPATH_H

#include <string>

namespace vantorel::platform {

// Full path of the running executable with symbolic links resolved (on Windows the path the system
// loaded it from, as UTF-8, of any length); empty when the system cannot tell it.
std::string executablePath();

// Folder that holds the running executable, with a trailing separator; empty when unknown.
std::string executableFolder();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_EXECUTABLEPATH_H
