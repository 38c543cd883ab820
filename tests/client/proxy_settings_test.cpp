#include "client/ProxySettings.h"

#include <gtest/gtest.h>

#include <map>

namespace vantorel {
namespace {

using Variables = std::map<std::string, std::string>;

EnvironmentLookup lookupIn(const Variables& variables) {
    return [variables](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

// The settings of a setting that must be usable (a failure of the test, and no proxy, otherwise).
ProxySettings usable(const Result<ProxySettings>& chosen) {
    if (chosen.succeeded()) return *chosen;
    ADD_FAILURE() << "refused: " << chosen.status().message;
    return {};
}

// The message of a setting that must be refused.
std::string refusal(const Result<ProxySettings>& chosen) {
    if (chosen.succeeded()) {
        ADD_FAILURE() << "accepted";
        return {};
    }
    EXPECT_EQ(chosen.status().kind, Status::SettingInvalid);
    return chosen.status().message;
}

Result<ProxySettings> fromEnvironmentOrRefusal(const Variables& variables) {
    return proxySettingsFromEnvironment(lookupIn(variables));
}

ProxySettings fromEnvironment(const Variables& variables) {
    return usable(fromEnvironmentOrRefusal(variables));
}

platform::SystemProxySetting systemSetting(const std::string& proxy, const std::string& bypass = "") {
    platform::SystemProxySetting setting;
    setting.proxy = proxy;
    setting.bypass = bypass;
    return setting;
}

TEST(ProxyFromEnvironment, ReadsTheFirstNonEmptyVariableAsAnHttpProxyAddress) {
    struct Case {
        Variables variables;
        std::string origin, display, userName, password;
    };
    const Case cases[] = {
        {{{"https_proxy", "http://proxy.example:3128"}}, "https_proxy", "proxy.example:3128", "", ""},
        {{{"HTTPS_PROXY", "proxy.example"}}, "HTTPS_PROXY", "proxy.example:1080", "", ""},
        {{{"all_proxy", "HTTP://Proxy.Example:8080/"}}, "all_proxy", "Proxy.Example:8080", "", ""},
        {{{"ALL_PROXY", " http://proxy:"}}, "ALL_PROXY", "proxy:1080", "", ""},
        {{{"https_proxy", "http://[::1]:3128"}}, "https_proxy", "[::1]:3128", "", ""},
        {{{"https_proxy", "http://10.0.0.1"}}, "https_proxy", "10.0.0.1:1080", "", ""},
        {{{"https_proxy", "http://us%40er:p%3As%2fs%25@proxy:1"}},
         "https_proxy",
         "proxy:1",
         "us@er",
         "p:s/s%"},
        {{{"https_proxy", "http://user@proxy:1"}}, "https_proxy", "proxy:1", "user", ""},
        {{{"https_proxy", "user:pa@ss:w/rd@proxy:1"}}, "https_proxy", "proxy:1", "user", "pa@ss:w/rd"},
        {{{"https_proxy", "http://@proxy:1"}}, "https_proxy", "proxy:1", "", ""},
        // Order: https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY; empty or blank values do not count.
        {{{"https_proxy", ""}, {"HTTPS_PROXY", "a:1"}, {"all_proxy", "b:2"}}, "HTTPS_PROXY", "a:1", "", ""},
        {{{"https_proxy", " "}, {"all_proxy", "b:2"}, {"ALL_PROXY", "c:3"}}, "all_proxy", "b:2", "", ""},
        {{{"ALL_PROXY", "c:3"}, {"http_proxy", "d:4"}}, "ALL_PROXY", "c:3", "", ""},
    };
    for (const Case& c : cases) {
        const ProxySettings settings = fromEnvironment(c.variables);
        ASSERT_TRUE(settings.server) << c.display;
        EXPECT_EQ(settings.origin, c.origin);
        EXPECT_EQ(settings.server->displayText(), c.display);
        EXPECT_EQ(settings.server->userName, c.userName) << c.display;
        EXPECT_EQ(settings.server->password, c.password) << c.display;
        EXPECT_EQ(settings.server->hasCredentials(), !c.userName.empty() || !c.password.empty());
        EXPECT_FALSE(settings.automaticConfigurationNotFollowed);
    }
}

TEST(ProxyFromEnvironment, NoProxyVariableMeansDirectConnections) {
    const ProxySettings settings = fromEnvironment({{"http_proxy", "http://p:1"}, {"NO_PROXY", "x"}});
    EXPECT_FALSE(settings.server);
    EXPECT_EQ(settings.origin, "");
    EXPECT_FALSE(settings.usesProxyFor("service.example"));
}

TEST(ProxyFromEnvironment, AnUnusableValueIsAnErrorNamingTheVariableNeverTheCredentials) {
    struct Case {
        std::string value, fault;
    };
    const Case cases[] = {
        {"https://secretuser:secretpass@proxy:443", "only http:// proxies can be used, not https://"},
        {"SOCKS5://secretuser:secretpass@proxy", "not socks5://"},
        {"gopher://secretuser:secretpass@proxy", "only http:// proxies can be used"},
        {"http://secretuser:secretpass@", "no host"},
        {"http://secretuser:secretpass@:3128", "no host"},
        {"secretuser:secretpass", "port is not a number"},  // the host forgotten: the password is no port
        {"http://secretuser:secretpass@proxy:0", "port is not a number"},
        {"http://proxy:65536", "port is not a number"},
        {"http://proxy:123456789012345678901234567890", "port is not a number"},
        {"http://proxy:-1", "port is not a number"},
        {"http://proxy:80a", "port is not a number"},
        {"http://secretuser:secret%zzpass@proxy", "percent"},
        {"http://secretuser:secretpass%4@proxy", "percent"},
        {"http://secret%G0user:secretpass@proxy", "percent"},
        {"http://proxy:3128/path", "path"},
        {"http://proxy/?secretpass", "path"},
        {"http://proxy?secretpass", "host holds characters"},
        {"http://pro xy:1", "host holds characters"},
        {"http://[::1:3128", "no closing"},
        {"http://[secretpass]:1", "IPv6"},
        {"http://[]:1", "IPv6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string message = refusal(fromEnvironmentOrRefusal({{"HTTPS_PROXY", c.value}}));
        EXPECT_NE(message.find("HTTPS_PROXY"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << c.value << ": " << message;
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

TEST(ProxyFromEnvironment, AnUnusableFirstVariableIsNotPassedOverForTheNext) {
    EXPECT_NE(
        refusal(fromEnvironmentOrRefusal({{"https_proxy", "socks5://p:1"}, {"HTTPS_PROXY", "http://good:1"}}))
            .find("https_proxy"),
        std::string::npos);
}

TEST(ProxyFromEnvironment, NoProxyListsNamesAndTheDomainsBelowThem) {
    struct Case {
        std::string noProxy, host;
        bool direct;
    };
    const Case cases[] = {
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", true},
        {"example.com", "A.B.Example.COM", true},
        {"Example.COM", "example.com.", true},
        {"example.com", "notexample.com", false},
        {"example.com", "example.com.evil", false},
        {"example.com", "com", false},
        {".example.com", "example.com", true},
        {".example.com", "a.example.com", true},
        {" a.test ,\texample.com , ", "www.example.com", true},
        {" a.test ,\texample.com , ", "a.test", true},
        {"a.test,,b.test", "c.test", false},
        {"*", "anything.example", true},
        {" * ", "10.0.0.1", true},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.10", false},
        {"0.1", "10.0.0.1", false},  // an address is never a domain below another
        {"::1", "[::1]", true},
        {"::1", "::1", true},
        {"[::1]", "::1", true},
        {"::1", "[::2]", false},
        {"FE80::1", "[fe80::1]", true},
        {".", "example.com", false},
    };
    for (const Case& c : cases) {
        const ProxySettings settings = fromEnvironment({{"https_proxy", "p:1"}, {"no_proxy", c.noProxy}});
        EXPECT_EQ(settings.usesProxyFor(c.host), !c.direct) << '"' << c.noProxy << "\" for " << c.host;
    }
}

TEST(ProxyFromEnvironment, LowerCaseNoProxyWinsUnlessEmpty) {
    const ProxySettings both =
        fromEnvironment({{"https_proxy", "p:1"}, {"no_proxy", "a.test"}, {"NO_PROXY", "b.test"}});
    EXPECT_FALSE(both.usesProxyFor("a.test"));
    EXPECT_TRUE(both.usesProxyFor("b.test"));
    const ProxySettings upper =
        fromEnvironment({{"https_proxy", "p:1"}, {"no_proxy", ""}, {"NO_PROXY", "b.test"}});
    EXPECT_FALSE(upper.usesProxyFor("b.test"));
    const auto server = upper.proxyFor("c.test");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->displayText(), "p:1");
}

TEST(ProxyFromSystem, UsesTheHttpsEntryElseAPlainOne) {
    struct Case {
        std::string proxy, display;  // display empty: no proxy
    };
    const Case cases[] = {
        {"proxy:8080", "proxy:8080"},
        {"proxy", "proxy:80"},
        {"http://proxy:8080", "proxy:8080"},
        {"http=h1:1;https=h2:2", "h2:2"},
        {"http=h1:1 https=h2:2", "h2:2"},
        {" HTTPS=http://h2:2 ; http=h1:1 ", "h2:2"},
        {"http=h1:1;plain:3", "plain:3"},
        {"http=h1:1", ""},
        {"ftp=f:1;socks=s:2", ""},
        {"", ""},
        {" ; ", ""},
    };
    for (const Case& c : cases) {
        const ProxySettings settings = usable(proxySettingsFromSystem(systemSetting(c.proxy)));
        EXPECT_EQ(settings.server ? settings.server->displayText() : "", c.display) << c.proxy;
        EXPECT_EQ(settings.origin, c.display.empty() ? "" : "the system proxy setting") << c.proxy;
        EXPECT_FALSE(settings.automaticConfigurationNotFollowed);
    }
}

TEST(ProxyFromSystem, BypassListOfLocalNamesAndWildcards) {
    struct Case {
        std::string bypass, host;
        bool direct;
    };
    const Case cases[] = {
        {"<local>", "intranet", true},
        {"<LOCAL>", "intranet.", true},
        {"<local>", "intranet.example", false},
        {"<local>", "::1", false},
        {"*.example.com", "a.example.com", true},
        {"*.example.com", "A.B.EXAMPLE.COM", true},
        {"*.example.com", "example.com", false},
        {"*.example.com", "a.example.community", false},
        {"<local>;*.example.com other.test", "other.test", true},
        {"<local>;*.example.com other.test", "sub.other.test", false},
        {"10.*", "10.1.2.3", true},
        {"10.*", "110.1.2.3", false},
        {"*corp*", "www.corp.test", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*", "anything", true},
        {"[::1]", "[::1]", true},
        {"https://secure.example", "secure.example", true},
        {"http://plain.example", "plain.example", false},  // for http:// addresses only
    };
    for (const Case& c : cases) {
        const ProxySettings settings = usable(proxySettingsFromSystem(systemSetting("proxy:1", c.bypass)));
        EXPECT_EQ(settings.usesProxyFor(c.host), !c.direct) << '"' << c.bypass << "\" for " << c.host;
    }
}

TEST(ProxyFromSystem, WildcardMatchingStaysQuickOnLongNames) {
    const ProxyBypassRule rule{ProxyBypassRule::Kind::pattern, "*a*a*a*a*a*a*a*a*b"};
    EXPECT_FALSE(rule.matches(std::string(20000, 'a')));
    EXPECT_TRUE(rule.matches(std::string(20000, 'a') + "b"));
}

TEST(ProxyFromSystem, AutomaticConfigurationIsReportedNotFollowed) {
    platform::SystemProxySetting detect;
    detect.automaticDetection = true;
    EXPECT_TRUE(usable(proxySettingsFromSystem(detect)).automaticConfigurationNotFollowed);
    EXPECT_FALSE(usable(proxySettingsFromSystem(detect)).server);

    platform::SystemProxySetting script = systemSetting("proxy:3128");
    script.automaticConfigurationUrl = "http://wpad/wpad.dat";
    const ProxySettings settings = usable(proxySettingsFromSystem(script));
    EXPECT_TRUE(settings.automaticConfigurationNotFollowed);
    EXPECT_TRUE(settings.usesProxyFor("service.example"));
}

TEST(ProxyFromSystem, AnUnusableServerIsAnError) {
    const std::string message =
        refusal(proxySettingsFromSystem(systemSetting("https=socks5://secretuser:secretpass@s:1")));
    EXPECT_NE(message.find("the system proxy setting"), std::string::npos) << message;
    EXPECT_EQ(message.find("secret"), std::string::npos) << message;
}

TEST(ChooseProxySettings, AnyProxyVariableWinsOverTheSystemSetting) {
    const std::optional<platform::SystemProxySetting> system = systemSetting("system:1");
    struct Case {
        Variables variables;
        std::optional<platform::SystemProxySetting> system;
        std::string origin;
    };
    const Case cases[] = {
        {{{"ALL_PROXY", "env:1"}}, system, "ALL_PROXY"},
        {{{"https_proxy", "env:1"}}, std::nullopt, "https_proxy"},
        {{}, system, "the system proxy setting"},
        {{{"https_proxy", " "}, {"no_proxy", "a.test"}, {"http_proxy", "h:1"}},
         system,
         "the system proxy setting"},
        {{}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const ProxySettings settings = usable(chooseProxySettings(lookupIn(c.variables), c.system));
        EXPECT_EQ(settings.origin, c.origin);
        EXPECT_EQ(settings.server.has_value(), !c.origin.empty()) << c.origin;
    }
}

}  // namespace
}  // namespace vantorel
