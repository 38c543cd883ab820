#include "ClientTestSupport.h"

#include "platform/ExecutablePath.h"

#include <Poco/File.h>

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

// A server whose certificate fails verification is refused during the handshake: the operation
// fails and no request reaches the simulator's handlers.
void expectRefused(const std::string& certificateOption) {
    SimulatorProcess::Options options;
    options.arguments = {certificateOption};
    if (certificateOption == "--cert-host") options.arguments.push_back("example.test");
    SimulatorProcess simulator(options);
    simulator.trustCa();
    Poco::AutoPtr<LogCapture> capture = captureLogs();
    KestrovaClient client(installFor(simulator));

    std::string userToken;
    EXPECT_FALSE(client.getUserAccessToken(simulator.baseUrl() + "/v3/api/oauth2/token", "u", "p", "k", "s",
                                           userToken));
    EXPECT_FALSE(client.getKVXToken(simulator.baseUrl() + "/kvx/aaa/oauth2/token?type=0&userToken=t", "t"));
    EXPECT_TRUE(capture->hasPrefix("getUserToken", Priority::PRIO_ERROR, "request failed. exception = "))
        << capture->dump();
    EXPECT_TRUE(capture->hasPrefix("getKVXToken", Priority::PRIO_ERROR, "request failed. exception = "));
    EXPECT_TRUE(simulator.journal().empty()) << certificateOption;
}

TEST(TlsRefusal, CertificateFromAnUntrustedAuthority) { expectRefused("--cert-untrusted"); }

TEST(TlsRefusal, CertificateForAnotherHostName) { expectRefused("--cert-host"); }

TEST(TlsRefusal, ExpiredCertificate) { expectRefused("--cert-expired"); }

// config.json lies beside the executable, so this is the only test that writes one there.
TEST(HostConfig, ReadsAddressAndEnvironmentOrKeepsTheDefaults) {
    Poco::AutoPtr<LogCapture> capture = captureLogs();
    InstallSettings install;
    install.renderServiceAddress = "https://render.default:1";
    KestrovaClient client(install);
    const std::string path = platform::executableFolder() + "config.json";
    struct RemoveConfig {
        std::string path;
        ~RemoveConfig() { Poco::File(path).remove(); }
    } cleanup{path};

    Poco::File(path).createFile();
    Poco::File(path).remove();
    std::string address = "caller";
    int environment = 5;
    EXPECT_TRUE(client.readHostConfig(address, environment));
    EXPECT_EQ(address, "https://render.default:1");
    EXPECT_EQ(environment, 5);
    EXPECT_TRUE(capture->has("readHostConfig", Priority::PRIO_ERROR, path + " message= can't open"));

    // Each member is read on its own; what is missing or wrong is said.
    struct Case {
        const char* content;
        bool usable;
        const char* address;
        int environment;     // 5: left as the caller passed it
        const char* logged;  // start of the line after "<path> message= ", or "" for none
    };
    const Case cases[] = {
        {R"({"hostAddress": "https://render.example:8443/", "accountEnv": "1", "other": []})", true,
         "https://render.example:8443", 1, ""},
        {R"({"hostAddress": "HTTPS://h", "accountEnv": 0})", true, "HTTPS://h", 0, ""},
        {"{", true, "https://render.default:1", 5, "not a JSON object"},
        {"[1]", true, "https://render.default:1", 5, "not a JSON object"},
        {R"({"hostAddress": "https://h"})", true, "https://h", 0, "no number \"accountEnv\""},
        {R"({"hostAddress": "https://h", "accountEnv": "x"})", true, "https://h", 0,
         "no number \"accountEnv\""},
        {R"({"accountEnv": 1})", true, "https://render.default:1", 1, "no text \"hostAddress\""},
        {R"({"hostAddress": 7, "accountEnv": 1})", true, "https://render.default:1", 1,
         "no text \"hostAddress\""},
        {R"({"hostAddress": "http://h", "accountEnv": 1})", false, "", 5, "\"hostAddress\" is not an https"},
        {R"({"hostAddress": "ftp://h", "accountEnv": 1})", false, "", 5, "\"hostAddress\" is not an https"},
        {R"({"hostAddress": "h", "accountEnv": 1})", false, "", 5, "\"hostAddress\" is not an https"},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::trunc) << c.content;
        capture->clear();
        environment = 5;
        EXPECT_EQ(client.readHostConfig(address, environment), c.usable) << c.content;
        if (c.usable) {
            EXPECT_EQ(address, c.address) << c.content;
            EXPECT_EQ(environment, c.environment) << c.content;
        }
        if (*c.logged)
            EXPECT_TRUE(
                capture->hasPrefix("readHostConfig", Priority::PRIO_ERROR, path + " message= " + c.logged))
                << c.content << "\n"
                << capture->dump();
        else
            EXPECT_FALSE(capture->hasPrefix("readHostConfig", Priority::PRIO_ERROR, "")) << c.content << "\n"
                                                                                         << capture->dump();
        if (c.usable)
            EXPECT_TRUE(
                capture->has("readHostConfig", Priority::PRIO_INFORMATION, "host configuration: " + path));
    }
}

}  // namespace
}  // namespace vantorel::testing
