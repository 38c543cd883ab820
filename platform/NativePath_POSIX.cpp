#include "platform/NativePath.h"

namespace vantorel::platform {

std::filesystem::path nativePath(const std::string& path) { return std::filesystem::path(path); }

std::string pathText(const std::filesystem::path& path) { return path.native(); }

}  // namespace vantorel::platform
