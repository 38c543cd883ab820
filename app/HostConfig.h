#ifndef VANTOREL_APP_HOSTCONFIG_H
#define VANTOREL_APP_HOSTCONFIG_H

// The host configuration file config.json, e.g. { "hostAddress": "https://render.example",
// "accountEnv": 0 }: the render service address and the account environment of a run.

#include <string>

namespace vantorel {

// Sets hostAddress to defaultAddress, then reads config.json (the first found beside the
// executable, in the user's or the system's settings folder; the log says which). "hostAddress"
// (trailing "/" dropped) and "accountEnv" (a number, or text holding one) are read each on its own:
// a missing or bad "accountEnv" means 0, a missing "hostAddress" keeps the default, and each such
// problem is logged. A file that cannot be opened logs "<path> message= can't open" and leaves
// accountEnv as the caller passed it (with none found, the path beside the executable is named); a
// file that is not a JSON object is logged with its line, column and problem and treated the same.
// Returns false, after an error line naming "hostAddress", only when it is not a usable https://
// address, which must not be used. Logs under "readHostConfig".
bool readHostConfig(const std::string& defaultAddress, std::string& hostAddress, int& accountEnv);

}  // namespace vantorel

#endif  // VANTOREL_APP_HOSTCONFIG_H
