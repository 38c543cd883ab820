#include "platform/SystemProxy.h"

namespace vantorel::platform {

// Linux programs take their proxy from the environment (https_proxy and the like), not from a
// system setting.
std::optional<SystemProxySetting> systemProxySetting() { return std::nullopt; }

}  // namespace vantorel::platform
