#include "platform/SettingsFolders.h"

#include "platform/ExecutablePath.h"
#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {
namespace {

// A folder named by the environment counts only as an absolute path ("C:\..." or "\\server\...");
// a relative one would depend on the working folder.
std::string programFolderIn(const wchar_t* variable) {
    std::string folder = windows::environmentValue(variable);
    const bool absolute =
        (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) ||
        folder.rfind("\\\\", 0) == 0;
    if (!absolute) return {};
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "vantorel\\";
}

}  // namespace

std::vector<std::string> settingsFolders() {
    std::vector<std::string> folders;
    for (const std::string& folder :
         {executableFolder(), programFolderIn(L"APPDATA"), programFolderIn(L"ProgramData")})
        if (!folder.empty()) folders.push_back(folder);
    return folders;
}

}  // namespace vantorel::platform
