/*
 * Passes the text's bytes on unchanged, since POSIX paths are plain char strings.
 */
#include "platform/NativePath.h"

namespace vantorel::platform {

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

}  // namespace vantorel::platform
