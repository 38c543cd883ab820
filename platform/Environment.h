#ifndef VANTOREL_PLATFORM_ENVIRONMENT_H
#define VANTOREL_PLATFORM_ENVIRONMENT_H

#include <optional>
#include <string>

namespace vantorel::platform {

// The value of the environment variable `name`, in the encoding arguments arrive in (the bytes as
// they are on POSIX, UTF-8 on Windows); nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_ENVIRONMENT_H
