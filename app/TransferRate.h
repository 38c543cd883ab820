#ifndef VANTOREL_APP_TRANSFERRATE_H
#define VANTOREL_APP_TRANSFERRATE_H
// The -limit-rate value: bytes per second, as curl users write it.

#include <cstdint>
#include <string>

#include "platform/Result.h"

namespace vantorel {

// The rate in bytes per second; 0 for no limit. An empty value is no limit. Otherwise a number of bytes per
// second, whole or with a fraction
// ("1.5M"), followed by nothing or by one of K, M, G (either case) for 1024, 1024^2, 1024^3; blanks
// around it are allowed. Zero, a negative number, another suffix, anything after it, or a rate above
// 1024 G are problems: a SettingInvalid status whose message is the line to log.
Result<std::uint64_t> readTransferRate(const std::string& value);

}  // namespace vantorel

#endif  // VANTOREL_APP_TRANSFERRATE_H
