#ifndef VANTOREL_APP_HOSTCONFIG_H
#define VANTOREL_APP_HOSTCONFIG_H

// The host configuration file config.json, e.g. { "hostAddress": "https://render.example",
// "accountEnv": 0 }: the render service address and the account environment of a run.

#include <string>

#include "platform/Result.h"

namespace vantorel {

// The render service address and the account environment a run uses.
struct HostConfig {
    std::string hostAddress;
    int accountEnv = 0;
};

// Starts from defaultAddress and defaultAccountEnv, then reads config.json (the first found beside the
// executable, in the user's or the system's settings folder; the log says which). "hostAddress"
// (trailing "/" dropped) and "accountEnv" (a number, or text holding one) are read each on its own:
// a missing or bad "accountEnv" means 0, a missing "hostAddress" keeps the default, and each such
// problem is logged. A file that cannot be opened logs "<path> message= can't open" and keeps
// defaultAccountEnv (with none found, the path beside the executable is named); a file that is not
// a JSON object is logged with its line, column and problem and treated the same. Fails with
// SettingInvalid, after an error line naming "hostAddress", only when it is not a usable https://
// address, which must not be used. Logs under "readHostConfig".
Result<HostConfig> readHostConfig(const std::string& defaultAddress, int defaultAccountEnv = 0);

}  // namespace vantorel

#endif  // VANTOREL_APP_HOSTCONFIG_H
