#ifndef VANTOREL_PLATFORM_SETTINGSFOLDERS_H
#define VANTOREL_PLATFORM_SETTINGSFOLDERS_H

#include <string>
#include <vector>

namespace vantorel::platform {

// The folders where the program's settings files are looked for, in this order, each ending with a
// separator: the folder of the running executable; the user's configuration folder
// ($XDG_CONFIG_HOME/vantorel/, by default ~/.config/vantorel/); the system's (/etc/vantorel/, where
// the installed package puts its template). A folder that cannot be told is left out.
std::vector<std::string> settingsFolders();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SETTINGSFOLDERS_H
