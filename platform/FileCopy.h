#pragma once

#include <string>

namespace vantorel::platform {

// Copies the whole content of the regular file `from` into `to` (created, or truncated when it
// exists), letting the operating system move the bytes itself where it can instead of passing them
// through this process. Nothing is forced to disk. Returns an empty string on success, otherwise the
// reason; `to` may then hold part of the content.
std::string copyFileContents(const std::string& from, const std::string& to);

}  // namespace vantorel::platform
