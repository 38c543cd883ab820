/*
 * Starts a simulator with a deliberately bad certificate for each case and checks that the client
 * gives up in the handshake, with the reason in the outcome. The tests differ in the certificate
 * option and the expected reason; expectRefused does the rest, trying two separate token calls
 * against the same server.
 */
#include "ClientTestSupport.h"

namespace vantorel::testing {
namespace {

using Priority = Poco::Message::Priority;

// A server whose certificate fails verification is refused during the handshake: the operation
// fails and no request reaches the simulator's handlers.
void expectRefused(const std::string& certificateOption, const std::string& why) {
    SimulatorProcess::Options options;
    options.arguments = {certificateOption};
    // This option takes a value, the name the certificate is issued for, which must differ from
    // the localhost the client connects to.
    if (certificateOption == "--cert-host") options.arguments.push_back("example.test");
    SimulatorProcess simulator(options);
    // With the simulator's authority trusted, a wrong host name or date fails for that reason and
    // not for an unknown issuer.
    simulator.trustCa();
    Poco::AutoPtr<LogCapture> capture = captureLogs();
    KestrovaClient client(clientSettingsFor(simulator));

    // The line names the service and says the handshake failed.
    const std::string refused =
        "request failed. exception = the TLS handshake with localhost:" + std::to_string(simulator.port()) +
        " failed: ";
    std::string userToken;
    // ... and why, in OpenSSL's words.
    const CallOutcome login = client.getUserAccessToken(simulator.baseUrl() + "/v3/api/oauth2/token", "u",
                                                        "p", "k", "s", userToken);
    EXPECT_TRUE(
        outcomeIs(login, CallOutcome::ExchangeFailed, refused + "the certificate was refused: " + why))
        << login.message;
    // The second call is compared up to the shared beginning only; the detailed reason was checked
    // on the first.
    EXPECT_TRUE(
        outcomeIs(client.getKVXToken(simulator.baseUrl() + "/kvx/aaa/oauth2/token?type=0&userToken=t", "t"),
                  CallOutcome::ExchangeFailed, refused));
    EXPECT_TRUE(capture->hasPrefix("getUserToken", Priority::PRIO_ERROR, refused)) << capture->dump();
    EXPECT_TRUE(capture->hasPrefix("getKVXToken", Priority::PRIO_ERROR, refused));
    EXPECT_TRUE(simulator.journal().empty()) << certificateOption;
}

TEST(TlsRefusal, CertificateFromAnUntrustedAuthority) {
    expectRefused("--cert-untrusted",
                  "unable to get local issuer certificate (certificate of localhost, issued "
                  "by Kestrova Unknown CA)");
}

TEST(TlsRefusal, CertificateForAnotherHostName) {
    expectRefused("--cert-host", "host name mismatch: the certificate ");
}

// The expected text stops after the first digits of the year, so the test does not depend on the
// certificate's exact date.
TEST(TlsRefusal, ExpiredCertificate) {
    expectRefused("--cert-expired", "certificate has expired: it expired on 20");
}

TEST(TlsRefusal, CertificateNotYetValid) {
    expectRefused("--cert-not-yet-valid", "certificate is not yet valid: it is valid only from 20");
}

TEST(TlsRefusal, SelfSignedCertificate) { expectRefused("--cert-self-signed", "self-signed certificate"); }

}  // namespace
}  // namespace vantorel::testing
