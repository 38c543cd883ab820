#ifndef VANTOREL_APP_SETTINGSFILES_H
#define VANTOREL_APP_SETTINGSFILES_H

// Finding the settings files (install.json, config.json) in the folders they may lie in.

#include <optional>
#include <string>

namespace vantorel {

// The first existing file `name` in the settings folders (beside the executable, the user's
// configuration folder, the system's; see platform/SettingsFolders.h); empty when there is none.
std::optional<std::string> findSettingsFile(const std::string& name);

// The places `name` is looked for, joined by ", " (for a message saying where it was not found).
std::string settingsFilePlaces(const std::string& name);

}  // namespace vantorel

#endif  // VANTOREL_APP_SETTINGSFILES_H
