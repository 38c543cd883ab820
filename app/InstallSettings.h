#ifndef VANTOREL_CLIENT_INSTALLSETTINGS_H
#define VANTOREL_CLIENT_INSTALLSETTINGS_H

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

    // Reads and checks the file: every member above must be present and a string, every address
    // and token URL an https:// address (a trailing "/" is dropped).
    // Throws Poco::Exception (FileNotFoundException, OpenFileException, JSON or data-format
    // errors) with a message that names the file or the missing member, never a value.
    static InstallSettings load(const std::string& path);
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_INSTALLSETTINGS_H
