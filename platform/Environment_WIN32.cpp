#include "platform/Environment.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>

namespace vantorel::platform {

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = windows::utf16(name);
    // Size 0 with ERROR_ENVVAR_NOT_FOUND: not set; a set but empty variable also gives 0 (then the
    // error stays unset).
    ::SetLastError(ERROR_SUCCESS);
    if (::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0) == 0 &&
        ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
    return windows::environmentValue(wideName.c_str());
}

}  // namespace vantorel::platform
