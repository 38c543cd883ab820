#include "platform/StdioFiles.h"

#include <cerrno>
#include <system_error>

namespace vantorel::platform {

std::string errorNumberText(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

}  // namespace vantorel::platform
