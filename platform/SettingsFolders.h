#ifndef VANTOREL_PLATFORM_SETTINGSFOLDERS_H
#define VANTOREL_PLATFORM_SETTINGSFOLDERS_H

#include <string>
#include <vector>

namespace vantorel::platform {

// The folders where the program's settings files are looked for, in this order, each ending with a
// separator: the folder of the running executable; the user's configuration folder
// ($XDG_CONFIG_HOME/vantorel/, by default ~/.config/vantorel/); the system's (/etc/vantorel/, where
// the installed package puts its template). On Windows the user's folder is "%APPDATA%\vantorel\"
// (the roaming application data) and the system's "%ProgramData%\vantorel\". A folder that cannot
// be told (its variable unset or not an absolute path) is left out.
std::vector<std::string> settingsFolders();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SETTINGSFOLDERS_H
