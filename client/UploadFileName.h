#ifndef VANTOREL_CLIENT_UPLOADFILENAME_H
#define VANTOREL_CLIENT_UPLOADFILENAME_H

// The name under which the service is told about an uploaded file.

#include <string>

namespace vantorel {

// Last component of a path; both "\" and "/" separate components.
std::string lastPathComponent(const std::string& path);

// The file name the service is told: the last component of `path` (text as the command line gives
// it: the user's locale encoding on Linux, UTF-8 on Windows) as UTF-8, with every byte that is not
// valid in that encoding replaced by U+FFFD, so a non-empty component never gives an empty name.
std::string uploadNameOf(const std::string& path);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_UPLOADFILENAME_H
