/*
 * Builds the settings search list from the executable's folder, a user folder worked out from the
 * environment and a fixed system folder, keeping that order and dropping empty entries.
 */
#include "platform/SettingsFolders.h"

#include "platform/ExecutablePath.h"

#include <cstdlib>

namespace vantorel::platform {

namespace {

std::string environmentValue(const char* name) {
    // getenv gives null for an unset variable, which must not reach std::string's constructor.
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// XDG_CONFIG_HOME counts only as an absolute path; otherwise ~/.config.
std::string userConfigurationFolder() {
    const std::string configured = environmentValue("XDG_CONFIG_HOME");
    // "/srv/cfg" gives "/srv/cfg/vantorel/", while "cfg" falls through to HOME.
    if (!configured.empty() && configured[0] == '/') return configured + "/vantorel/";
    const std::string home = environmentValue("HOME");
    if (home.empty() || home[0] != '/') return {};
    return home + "/.config/vantorel/";
}

}  // namespace

std::vector<std::string> settingsFolders() {
    std::vector<std::string> folders;
    for (const std::string& folder :
         {executableFolder(), userConfigurationFolder(), std::string("/etc/vantorel/")})
        if (!folder.empty()) folders.push_back(folder);
    return folders;
}

}  // namespace vantorel::platform
