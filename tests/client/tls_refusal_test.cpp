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
    client.readHostConfig(address, environment);
    EXPECT_EQ(address, "https://render.default:1");
    EXPECT_EQ(environment, 5);
    EXPECT_TRUE(capture->has("readHostConfig", Priority::PRIO_ERROR, path + " message= can't open"));

    std::ofstream(path)
        << R"({"hostAddress": "https://render.example:8443", "accountEnv": "1", "other": []})";
    client.readHostConfig(address, environment);
    EXPECT_EQ(address, "https://render.example:8443");
    EXPECT_EQ(environment, 1);

    for (const char* malformed :
         {"{", R"({"hostAddress": "https://h"})", R"({"hostAddress": "h", "accountEnv": "x"})"}) {
        std::ofstream(path, std::ios::trunc) << malformed;
        environment = 5;
        client.readHostConfig(address, environment);
        EXPECT_EQ(address, "https://render.default:1") << malformed;
        EXPECT_EQ(environment, 5) << malformed;
    }
}

}  // namespace
}  // namespace vantorel::testing
