#include "client/ProxySettings.h"

#include "client/ServiceAddress.h"

#include "vrk/util/StringUtil.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vantorel {
namespace {

// The order is the precedence, since firstSet stops at the first name with a non-blank value.
const char* const proxyVariables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
const char* const noProxyVariables[] = {"no_proxy", "NO_PROXY"};
const char systemOrigin[] = "the system proxy setting";
// curl's default for a proxy address without a port; the system setting's is the HTTP port.
constexpr std::uint16_t environmentDefaultPort = 1080;
constexpr std::uint16_t systemDefaultPort = 80;

bool isDigit(char character) { return character >= '0' && character <= '9'; }

bool isLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

std::string lowerCase(std::string text) {
    vrk::StringUtil::toLowerCase(text);
    return text;
}

std::string trimmed(std::string text) {
    vrk::StringUtil::trim(text);
    return text;
}

// The non-blank pieces of `text` between any of the `separators`, trimmed.
std::vector<std::string> splitEntries(const std::string& text, const std::string& separators) {
    std::vector<std::string> entries;
    for (std::string& entry : vrk::StringUtil::split(text, separators)) {
        vrk::StringUtil::trim(entry);
        if (!entry.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

// One form for comparing hosts: lower case, IPv6 without brackets, no trailing "." (the root).
std::string canonicalHost(const std::string& host) {
    // " [::1] " becomes "::1" and "Example.COM." becomes "example.com". Trimming comes first, as
    // the bracket and dot tests look only at the outermost characters.
    std::string text = lowerCase(trimmed(host));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// An IPv6 address (it has a ":") or an IPv4 one (digits and dots): never matched as a domain.
bool isIpAddress(const std::string& canonical) {
    if (canonical.find(':') != std::string::npos) return true;
    // Without this test the loop below would have nothing to reject and an empty name would count
    // as an address.
    if (canonical.empty()) return false;
    for (char character : canonical)
        if (!isDigit(character) && character != '.') return false;
    return true;
}

// `text` against `pattern` whose "*" stands for any run of characters; linear backtracking to the
// last "*" only, so the time stays within length(text) * length(pattern).
bool wildcardMatch(const std::string& text, const std::string& pattern) {
    // `at` walks the text and `next` the pattern. `star` is the last "*" met, and `resumeAt` is
    // the place in the text from which the pattern after that star is being tried.
    std::size_t at = 0, next = 0;
    std::size_t star = std::string::npos, resumeAt = 0;
    while (at < text.size()) {
        if (next < pattern.size() && pattern[next] == '*') {
            star = next++;
            resumeAt = at;
        } else if (next < pattern.size() && pattern[next] == text[at]) {
            ++next;
            ++at;
        } else if (star != std::string::npos) {
            // The star takes in one more character and the pattern after it starts again. With
            // "*.corp" and "a.corp.corp" the pattern is first used up in the middle of the text;
            // the retries go on until the star covers "a.corp" and the second ".corp" ends the
            // text.
            next = star + 1;
            at = ++resumeAt;
        } else {
            return false;
        }
    }
    while (next < pattern.size() && pattern[next] == '*') ++next;
    // With the text used up, only stars may remain in the pattern: "ab" matches "ab*" but not
    // "ab*c".
    return next == pattern.size();
}

// Why a setting names no usable proxy: thrown only inside this file, from deep in the parsing, and
// turned into the public functions' status by settingsOrRefusal.
struct UnusableProxy {
    std::string message;
};

[[noreturn]] void refuse(const std::string& origin, const std::string& fault) {
    throw UnusableProxy{origin + " names no usable proxy: " + fault};
}

// The settings `read` makes, or the SettingInvalid status of the proxy it refused.
template <typename Read>
Result<ProxySettings> settingsOrRefusal(Read read) {
    try {
        return read();
    } catch (const UnusableProxy& refusal) {
        return Status::failure(Status::SettingInvalid, refusal.message);
    }
}

// Nothing for a "%" not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(const std::string& text) {
    std::string decoded;
    try {
        // A "+" stays a plus sign, because decode() turns it into a space only when asked to.
        Poco::URI::decode(text, decoded);
    } catch (const Poco::SyntaxException&) {
        return std::nullopt;
    }
    return decoded;
}

bool isSchemeName(const std::string& text) {
    if (text.empty() || !isLetter(text[0])) return false;
    for (char character : text)
        if (!isLetter(character) && !isDigit(character) && character != '+' && character != '-' &&
            character != '.')
            return false;
    return true;
}

// The messages quote no piece of the setting: a mistyped value can put a password where a host or
// port belongs. Only well-known scheme names are repeated.
void checkScheme(const std::string& scheme, const std::string& origin) {
    // Expects the scheme in lower case, as parseProxyAddress passes it. An address without a
    // scheme never gets here and counts as http.
    if (scheme == "http") return;
    for (const char* known : {"https", "socks4", "socks4a", "socks5", "socks5h"})
        if (scheme == known) refuse(origin, "only http:// proxies can be used, not " + scheme + "://");
    refuse(origin, "only http:// proxies can be used");
}

void readCredentials(const std::string& userInformation, const std::string& origin, ProxyServer& server) {
    // The split comes before the decoding and at the first ":", so an encoded colon can be part of
    // the user name and a plain one part of the password: "a%3Ab:c:d" gives "a:b" and "c:d".
    // Without a colon the substr takes the whole text as the user name.
    const std::size_t colon = userInformation.find(':');
    const auto userName = percentDecoded(userInformation.substr(0, colon));
    const auto password = colon == std::string::npos ? std::optional<std::string>("")
                                                     : percentDecoded(userInformation.substr(colon + 1));
    if (!userName || !password)
        refuse(origin,
               "its user name or password has a bad percent-encoding (a \"%\" not followed by two "
               "hexadecimal digits)");
    server.userName = *userName;
    server.password = *password;
}

bool isHostNameCharacter(char character) {
    return isLetter(character) || isDigit(character) || character == '-' || character == '.' ||
           character == '_';
}

bool isIpv6Character(char character) {
    return std::isxdigit(static_cast<unsigned char>(character)) || character == ':' || character == '.';
}

// Reads "host" or "[IPv6]" at the start of `text`; returns what follows it.
std::string readHost(const std::string& text, const std::string& origin, ProxyServer& server) {
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) refuse(origin, "its IPv6 address has no closing \"]\"");
        // For "[::1]:3128" close is 4, so the host is "::1" and ":3128" is returned.
        server.host = text.substr(1, close - 1);
        for (char character : server.host)
            if (!isIpv6Character(character))
                refuse(origin, "its IPv6 address holds characters no address has");
        if (server.host.find(':') == std::string::npos) refuse(origin, "its brackets hold no IPv6 address");
        return text.substr(close + 1);
    }
    // find_first_of gives npos when neither character occurs, and min turns that into the end of
    // the text. An IPv6 address without brackets is cut at its first ":", so "fe80::1" leaves
    // "::1", which readPort refuses.
    const std::size_t end = std::min(text.find_first_of(":/"), text.size());
    server.host = text.substr(0, end);
    if (server.host.empty()) refuse(origin, "it has no host");
    for (char character : server.host)
        if (!isHostNameCharacter(character)) refuse(origin, "its host holds characters no host name has");
    return text.substr(end);
}

// Reads ":port" at the start of `text` (the default port when absent or empty); returns what follows.
std::string readPort(const std::string& text, std::uint16_t defaultPort, const std::string& origin,
                     ProxyServer& server) {
    server.port = defaultPort;
    if (text.empty() || text[0] != ':') return text;
    const std::size_t end = std::min(text.find('/'), text.size());
    // For ":3128/" end is 5, so the digits are "3128" and "/" is returned.
    const std::string digits = text.substr(1, end - 1);
    // "host:" and "host:/" keep the default port set above.
    if (digits.empty()) return text.substr(end);
    unsigned long value = 0;
    for (char character : digits) {
        // Testing the value before each further digit keeps it at 655359 or less, so a long row of
        // digits cannot overflow.
        if (!isDigit(character) || value > 65535) refuse(origin, "its port is not a number from 1 to 65535");
        value = value * 10 + static_cast<unsigned long>(character - '0');
    }
    // The loop does not test the value after its last digit, so "65536" is caught here, as is "0".
    if (value < 1 || value > 65535) refuse(origin, "its port is not a number from 1 to 65535");
    server.port = static_cast<std::uint16_t>(value);
    return text.substr(end);
}

// "[http://][user[:password]@]host[:port][/]" as a proxy server.
ProxyServer parseProxyAddress(const std::string& value, std::uint16_t defaultPort,
                              const std::string& origin) {
    std::string rest = trimmed(value);
    const std::size_t schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos && isSchemeName(rest.substr(0, schemeEnd))) {
        checkScheme(lowerCase(rest.substr(0, schemeEnd)), origin);
        rest = rest.substr(schemeEnd + 3);
    }
    ProxyServer server;
    // The last "@" ends the credentials: a password may hold "@", ":" or "/" unencoded.
    const std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        readCredentials(rest.substr(0, at), origin, server);
        rest = rest.substr(at + 1);
    }
    rest = readPort(readHost(rest, origin, server), defaultPort, origin, server);
    if (!rest.empty() && rest != "/")
        refuse(origin, "it has a path, query or fragment (give http://host:port)");
    return server;
}

// The name is kept with the value because it becomes the origin in the log and in error messages.
struct Variable {
    std::string name;
    std::string value;
};

// The first of `names` that is set to something other than blanks.
std::optional<Variable> firstSet(const EnvironmentLookup& lookup, const char* const* names,
                                 std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<std::string> value = lookup(names[index]);
        if (value && !trimmed(*value).empty()) return Variable{names[index], *value};
    }
    return std::nullopt;
}

// Takes the count from the array's type, so a name added to a list is searched without further
// changes.
template <std::size_t count>
std::optional<Variable> firstSet(const EnvironmentLookup& lookup, const char* const (&names)[count]) {
    return firstSet(lookup, names, count);
}

// no_proxy: "*", or names that each cover themselves and every name below them.
std::vector<ProxyBypassRule> environmentBypass(const std::string& list) {
    std::vector<ProxyBypassRule> rules;
    for (const std::string& entry : splitEntries(list, ",")) {
        if (entry == "*") {
            rules.push_back({ProxyBypassRule::Kind::everyHost, ""});
            continue;
        }
        std::string domain = canonicalHost(entry);
        // canonicalHost has already trimmed the entry, so a leading "." is really in front: "
        // .Example.com" becomes "example.com". An entry of just "." ends up empty and adds no
        // rule.
        if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
        if (!domain.empty()) rules.push_back({ProxyBypassRule::Kind::domain, domain});
    }
    return rules;
}

// The system's bypass list: "<local>", "*", and host patterns; entries for another scheme are left out.
std::vector<ProxyBypassRule> systemBypass(const std::string& list) {
    std::vector<ProxyBypassRule> rules;
    // A copy of each entry is taken because a scheme prefix may be cut off below.
    for (std::string entry : splitEntries(list, "; \t\r\n")) {
        if (lowerCase(entry) == "<local>") {
            rules.push_back({ProxyBypassRule::Kind::localName, ""});
            continue;
        }
        const std::size_t schemeEnd = entry.find("://");
        if (schemeEnd != std::string::npos) {
            // An entry for another scheme says nothing about https connections and must not make a
            // host direct.
            if (lowerCase(entry.substr(0, schemeEnd)) != "https") continue;
            entry = entry.substr(schemeEnd + 3);
        }
        if (entry == "*")
            rules.push_back({ProxyBypassRule::Kind::everyHost, ""});
        else if (!entry.empty())
            rules.push_back({ProxyBypassRule::Kind::pattern, canonicalHost(entry)});
    }
    return rules;
}

// The entry of the system's proxy list that serves https: "https=server", else a plain "server".
std::optional<std::string> systemHttpsEntry(const std::string& list) {
    std::optional<std::string> plain;
    for (const std::string& entry : splitEntries(list, "; \t\r\n")) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || entry.find("://") < equals) {
            // The first plain entry is only remembered, since an "https=" entry may still follow:
            // "gate:80;https=other:81" gives "other:81".
            if (!plain) plain = entry;
        } else if (lowerCase(trimmed(entry.substr(0, equals))) == "https") {
            // An "https=" with nothing after it returns an empty text, not nullopt, so the parser
            // refuses it for having no host and no plain entry takes its place.
            return entry.substr(equals + 1);
        }
    }
    return plain;
}

}  // namespace

std::string ProxyServer::displayText() const { return peerName(host, port); }

bool ProxyBypassRule::matches(const std::string& host) const {
    const std::string name = canonicalHost(host);
    switch (kind) {
        case Kind::everyHost:
            return true;
        case Kind::domain:
            return name == text || (!isIpAddress(name) && vrk::StringUtil::endsWith(name, "." + text, false));
        case Kind::localName:
            // An IPv6 address may have no dot either, so without the address test "::1" would
            // count as a local name.
            return !name.empty() && !isIpAddress(name) && name.find('.') == std::string::npos;
        case Kind::pattern:
            return wildcardMatch(name, text);
    }
    return false;
}

std::optional<ProxyServer> ProxySettings::proxyFor(const std::string& host) const {
    if (!server) return std::nullopt;
    // Rules can only exclude a host from the proxy, so their order does not change the result.
    for (const ProxyBypassRule& rule : bypass)
        if (rule.matches(host)) return std::nullopt;
    return server;
}

Result<ProxySettings> proxySettingsFromEnvironment(const EnvironmentLookup& lookup) {
    return settingsOrRefusal([&lookup] {
        ProxySettings settings;
        const std::optional<Variable> proxy = firstSet(lookup, proxyVariables);
        if (!proxy) return settings;
        settings.server = parseProxyAddress(proxy->value, environmentDefaultPort, proxy->name);
        settings.origin = proxy->name;
        if (const std::optional<Variable> noProxy = firstSet(lookup, noProxyVariables))
            settings.bypass = environmentBypass(noProxy->value);
        return settings;
    });
}

Result<ProxySettings> proxySettingsFromSystem(const platform::SystemProxySetting& setting) {
    return settingsOrRefusal([&setting] {
        ProxySettings settings;
        settings.automaticConfigurationNotFollowed =
            setting.automaticDetection || !trimmed(setting.automaticConfigurationUrl).empty();
        const std::optional<std::string> entry = systemHttpsEntry(setting.proxy);
        if (!entry) return settings;
        settings.server = parseProxyAddress(*entry, systemDefaultPort, systemOrigin);
        settings.origin = systemOrigin;
        settings.bypass = systemBypass(setting.bypass);
        return settings;
    });
}

Result<ProxySettings> chooseProxySettings(const EnvironmentLookup& lookup,
                                          const std::optional<platform::SystemProxySetting>& system) {
    if (firstSet(lookup, proxyVariables) || !system) return proxySettingsFromEnvironment(lookup);
    return proxySettingsFromSystem(*system);
}

Result<ProxySettings> currentProxySettings() {
    const EnvironmentLookup environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    };
    return chooseProxySettings(environment, platform::systemProxySetting());
}

}  // namespace vantorel
