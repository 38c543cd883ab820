#ifndef VANTOREL_PLATFORM_SYSTEMPROXY_H
#define VANTOREL_PLATFORM_SYSTEMPROXY_H

#include <optional>
#include <string>

namespace vantorel::platform {

// The user's proxy setting as the system holds it, unread (UTF-8). client/ProxySettings.h reads it.
struct SystemProxySetting {
    std::string proxy;                      // "host:port" or "http=h1:p1;https=h2:p2"; empty: no proxy
    std::string bypass;                     // "<local>;*.example.com"; empty: none
    bool automaticDetection = false;        // the system looks for a configuration script by itself
    std::string automaticConfigurationUrl;  // the configuration script's address; empty: none
};

// The current user's proxy setting. Windows: WinHTTP's reading of the user's Internet settings;
// nothing when it cannot be read. Linux has no such setting (proxies come from the environment):
// always nothing. Never throws.
std::optional<SystemProxySetting> systemProxySetting();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SYSTEMPROXY_H
