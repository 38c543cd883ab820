#include "ClientTestSupport.h"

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
    KestrovaClient client(clientSettingsFor(simulator));

    // The line names the service and says the handshake failed.
    const std::string refused =
        "request failed. exception = the TLS handshake with localhost:" + std::to_string(simulator.port()) +
        " failed: ";
    std::string userToken;
    EXPECT_TRUE(outcomeIs(client.getUserAccessToken(simulator.baseUrl() + "/v3/api/oauth2/token", "u", "p",
                                                    "k", "s", userToken),
                          CallOutcome::ExchangeFailed, refused));
    EXPECT_TRUE(
        outcomeIs(client.getKVXToken(simulator.baseUrl() + "/kvx/aaa/oauth2/token?type=0&userToken=t", "t"),
                  CallOutcome::ExchangeFailed, refused));
    EXPECT_TRUE(capture->hasPrefix("getUserToken", Priority::PRIO_ERROR, refused)) << capture->dump();
    EXPECT_TRUE(capture->hasPrefix("getKVXToken", Priority::PRIO_ERROR, refused));
    EXPECT_TRUE(simulator.journal().empty()) << certificateOption;
}

TEST(TlsRefusal, CertificateFromAnUntrustedAuthority) { expectRefused("--cert-untrusted"); }

TEST(TlsRefusal, CertificateForAnotherHostName) { expectRefused("--cert-host"); }

TEST(TlsRefusal, ExpiredCertificate) { expectRefused("--cert-expired"); }

}  // namespace
}  // namespace vantorel::testing
