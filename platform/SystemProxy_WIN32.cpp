/*
 * Asks WinHTTP for the current user's proxy setting and copies its wide strings into a UTF-8
 * SystemProxySetting; a guard object frees the originals on every way out, and failures become
 * nullopt.
 */
#include "platform/SystemProxy.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>
#include <winhttp.h>

namespace vantorel::platform {
namespace {

// The strings WinHTTP hands over belong to the caller, who frees them with GlobalFree.
class OwnedConfig {
  public:
    OwnedConfig() = default;
    ~OwnedConfig() {
        for (LPWSTR text : {config.lpszProxy, config.lpszProxyBypass, config.lpszAutoConfigUrl})
            if (text != nullptr) ::GlobalFree(text);
    }
    // A copy would free the same three strings twice.
    OwnedConfig(const OwnedConfig&) = delete;
    OwnedConfig& operator=(const OwnedConfig&) = delete;

    // Zeroed from the start, so the destructor meets only null pointers when the WinHTTP call
    // fails without filling it.
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
};

std::string text(LPCWSTR wide) { return wide == nullptr ? std::string() : windows::utf8(wide); }

}  // namespace

std::optional<SystemProxySetting> systemProxySetting() {
    OwnedConfig owned;
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&owned.config)) return std::nullopt;
    try {
        SystemProxySetting setting;
        setting.proxy = text(owned.config.lpszProxy);
        setting.bypass = text(owned.config.lpszProxyBypass);
        setting.automaticDetection = owned.config.fAutoDetect != FALSE;
        setting.automaticConfigurationUrl = text(owned.config.lpszAutoConfigUrl);
        return setting;
    } catch (...) {  // out of memory while copying
        return std::nullopt;
    }
}

}  // namespace vantorel::platform
