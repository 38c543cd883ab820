#include "ClientTestSupport.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace vantorel::testing {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string tokenUrl(const SimulatorProcess& simulator) {
    return simulator.baseUrl() + "/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token";
}

// A trusted service and one whose certificate has expired, both of them signed by an authority
// this process trusts, so only the expiry is wrong.
class ClientTlsContext : public ::testing::Test {
  protected:
    ClientTlsContext() : expired(expiredOptions()) { SimulatorProcess::setSslCertFile(authorities.path()); }

    static SimulatorProcess::Options expiredOptions() {
        SimulatorProcess::Options options;
        options.arguments = {"--cert-expired"};
        return options;
    }

    CallOutcome serviceToken(KestrovaClient& client, const SimulatorProcess& service) {
        return client.getKVXToken(tokenUrl(service), "sim-user-token");
    }

    // The refusal of the expired certificate, as OpenSSL names the problem.
    ::testing::AssertionResult refusedAsExpired(const CallOutcome& outcome) {
        return outcomeIs(outcome, CallOutcome::ExchangeFailed,
                         "request failed. exception = the TLS handshake",
                         "the certificate was refused: certificate has expired: it expired on 20");
    }

    SimulatorProcess trusted;
    SimulatorProcess expired;
    TestFile authorities{readFile(trusted.caFile()) + readFile(expired.caFile()), "ca.pem"};
    Poco::AutoPtr<LogCapture> capture = captureLogs();
};

// Each client makes its connections under a TLS context of its own: a second client, made and gone
// while the first works, leaves the first's open connections and its later handshakes as they were
// (the same checks, the same words for a refused certificate).
TEST_F(ClientTlsContext, TwoClientsInOneProcessWorkAtOnceAndOneAfterTheOther) {
    KestrovaClient first(clientSettingsFor(trusted));
    std::optional<KestrovaClient> second(std::in_place, clientSettingsFor(trusted));

    EXPECT_TRUE(serviceToken(first, trusted).succeeded()) << capture->dump();
    EXPECT_TRUE(serviceToken(*second, trusted).succeeded()) << capture->dump();
    // Opened (TCP and TLS) while the second client still exists, used after it is gone.
    first.openConnectionEarly(ServiceClient::NextCall::ServiceToken, tokenUrl(trusted));
    EXPECT_TRUE(refusedAsExpired(serviceToken(*second, expired)));
    second.reset();
    EXPECT_TRUE(serviceToken(first, trusted).succeeded()) << capture->dump();
    EXPECT_TRUE(serviceToken(first, trusted).succeeded()) << capture->dump();
    EXPECT_TRUE(refusedAsExpired(serviceToken(first, expired)));
    // And a client made after another is gone works as the first one did.
    KestrovaClient third(clientSettingsFor(trusted));
    EXPECT_TRUE(serviceToken(third, trusted).succeeded()) << capture->dump();
    EXPECT_TRUE(refusedAsExpired(serviceToken(third, expired)));
    EXPECT_EQ(trusted.journal("serviceToken").size(), 5u);
    EXPECT_TRUE(expired.journal().empty());
}

}  // namespace
}  // namespace vantorel::testing
