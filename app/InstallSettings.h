#ifndef VANTOREL_APP_INSTALLSETTINGS_H
#define VANTOREL_APP_INSTALLSETTINGS_H

// Installation settings of the uploader, read from install.json (see SettingsFiles.h for where it is
// looked for). No address, key or secret is compiled into the program.
//
// {
//   "renderServiceAddress": "https://host:port",
//   "fileServiceAddress":   "https://host:port",
//   "apiServiceAddress":    "https://host:port",
//   "accountTokenUrls": { "production": "https://host/v3/api/oauth2/token", "test": "..." },
//   "appCredentials":   { "production": { "key": "...", "secret": "..." }, "test": { ... } }
// }

#include <string>

#include "platform/Result.h"

namespace vantorel {

struct AccountEnvironmentSettings {
    std::string tokenUrl;   // account service token endpoint
    std::string appKey;     // default application key
    std::string appSecret;  // default application secret
};

struct InstallSettings {
    std::string renderServiceAddress;
    std::string fileServiceAddress;
    std::string apiServiceAddress;
    AccountEnvironmentSettings production;
    AccountEnvironmentSettings test;

    // The production settings for accountEnv 0, the test settings for any other value.
    const AccountEnvironmentSettings& forAccountEnvironment(int accountEnv) const {
        return accountEnv == 0 ? production : test;
    }

    // Reads and checks the file: every member above must be present and text; every address and
    // token URL a usable https:// address (see checkAddress; a trailing "/" is dropped); and no
    // value may still be one of the installed template's placeholders (text holding "REPLACE_WITH",
    // a host under ".invalid"). Else a SettingInvalid status whose message names the file and the
    // member and says what is wrong (for placeholders: every member that still holds one), never a
    // value.
    static Result<InstallSettings> load(const std::string& path);
};

}  // namespace vantorel

#endif  // VANTOREL_APP_INSTALLSETTINGS_H
