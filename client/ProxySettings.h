#ifndef VANTOREL_CLIENT_PROXYSETTINGS_H
#define VANTOREL_CLIENT_PROXYSETTINGS_H

// Which HTTP proxy (if any) the client's https connections go through, and where that came from:
//
//   const Result<ProxySettings> chosen = currentProxySettings();
//   if (!chosen.succeeded()) end the run with chosen.status().message;   // SettingInvalid
//   const ProxySettings& proxy = *chosen;
//   if (proxy.automaticConfigurationNotFollowed) log("automatic proxy configuration is not followed");
//   if (const auto server = proxy.proxyFor(host))         // CONNECT host:443 through *server
//       log("through the proxy " + server->displayText() + " from " + proxy.origin);
//
// The environment is read as curl reads it for https URLs: the first non-empty of https_proxy,
// HTTPS_PROXY, all_proxy, ALL_PROXY names an http:// proxy ([user:password@]host[:port], port 1080
// when absent); the first non-empty of no_proxy, NO_PROXY lists the hosts reached directly. When
// none of the four proxy variables is set, the system's setting is used (Windows only). A proxy that
// is set but cannot be used is an error, never a silent direct connection: a SettingInvalid status
// whose message says where the setting came from (the variable, or the system setting) and what is
// wrong, and holds no part of its credentials.

#include "platform/Result.h"
#include "platform/SystemProxy.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct ProxyServer {
    std::string host;  // a name or an IP address; IPv6 without brackets
    std::uint16_t port = 0;
    std::string userName;  // percent-decoded; empty with an empty password: no authentication
    std::string password;  // percent-decoded

    bool hasCredentials() const { return !userName.empty() || !password.empty(); }
    // "host:port", "[::1]:3128" for IPv6; never the credentials, so it may be logged.
    std::string displayText() const;
};

// One entry of a list of hosts reached without the proxy.
struct ProxyBypassRule {
    enum class Kind {
        everyHost,  // "*"
        domain,     // the host `text` and every name ending in "." + `text`; an IP address only itself
        localName,  // a host name without a dot (the system setting's "<local>")
        pattern,    // the whole host against `text`, where "*" stands for any run of characters
    };
    Kind kind = Kind::domain;
    std::string text;  // lower case, without brackets or a trailing "."; a domain without a leading "."

    bool matches(const std::string& host) const;
};

struct ProxySettings {
    std::optional<ProxyServer> server;  // none: every connection is direct
    std::vector<ProxyBypassRule> bypass;
    // For the log: the variable that named the proxy ("HTTPS_PROXY"), "the system proxy setting", or
    // empty when there is no proxy.
    std::string origin;
    // The system asks for automatic detection or a configuration script, which are not followed.
    bool automaticConfigurationNotFollowed = false;

    // The proxy that connections to `host` (a name, an IPv4 address, or an IPv6 address with or
    // without brackets) go through; nothing for a direct connection. Names compare case-blind.
    std::optional<ProxyServer> proxyFor(const std::string& host) const;
    bool usesProxyFor(const std::string& host) const { return proxyFor(host).has_value(); }
};

// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The settings the proxy variables give; no server when none of them is set (non-empty).
// Fails (SettingInvalid) for a proxy that cannot be used: a scheme other than http://, no host, a
// port outside 1..65535, a path, or a bad percent-encoding in the credentials.
Result<ProxySettings> proxySettingsFromEnvironment(const EnvironmentLookup& lookup);

// The settings the system's proxy setting gives for https connections: its "https=" entry, else a
// plain entry (which serves every scheme), else no server; port 80 when absent. Fails
// (SettingInvalid) for a proxy that cannot be used.
Result<ProxySettings> proxySettingsFromSystem(const platform::SystemProxySetting& setting);

// The environment's settings when any of the four proxy variables is set, else the system's (when
// given, with its own bypass list: no_proxy goes with the proxy variables only), else no proxy.
Result<ProxySettings> chooseProxySettings(const EnvironmentLookup& lookup,
                                          const std::optional<platform::SystemProxySetting>& system);

// chooseProxySettings with this process's environment and the user's system setting.
Result<ProxySettings> currentProxySettings();

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_PROXYSETTINGS_H
