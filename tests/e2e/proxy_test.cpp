// End-to-end tests through a real HTTP proxy (tinyproxy on loopback): both upload modes through a
// CONNECT tunnel with TLS end to end, Basic authentication, a wrong password, hosts the proxy is
// bypassed for, and proxies that are not there, refuse or break the tunnel. The proxy is named in
// the log, its credentials never.

#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/FakeProxy.h"
#include "tests/support/StallServer.h"
#include "tests/support/TinyproxyProcess.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class ProxyTest : public EndToEndTest {
  protected:
    // Sets the variables for this one run and keeps the rest of the command line alike, so the
    // runs differ in proxy and mode alone.
    ProgramRun runThrough(const std::map<std::string, std::string>& variables,
                          const std::string& mode = "api") {
        return run({"-f", package, "-m", mode, "-config", loginConfig()}, variables);
    }
    std::string simulatorPeer() const { return "localhost:" + std::to_string(simulator->port()); }
};

TEST_F(ProxyTest, BothModesGoThroughTheProxyWithTlsEndToEnd) {
    TinyproxyProcess proxy;
    const std::string address = "127.0.0.1:" + std::to_string(proxy.port());
    for (const char* mode : {"api", "oss"}) {
        const ProgramRun result = runThrough({{"HTTPS_PROXY", "http://" + address}}, mode);
        EXPECT_EQ(result.exitCode, 100) << mode << "\n" << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr("] [Main] connections go through the proxy " + address +
                                                    " (from HTTPS_PROXY)\n"));
    }
    // The first upload belongs to the api run, which goes first. An equal hash shows the package
    // came through the tunnel unchanged; at() throws if nothing was uploaded.
    EXPECT_EQ(received(std::string("upload")).at(0)->getObject("body")->getValue<std::string>("sha256"),
              packageSha);
    EXPECT_EQ(received("submitTask").size(), 2u);
    // A run that went directly would also end with 100, so the proxy's own log has to show the
    // tunnel.
    EXPECT_TRUE(proxy.logContains("CONNECT " + simulatorPeer())) << proxy.log();
}

TEST_F(ProxyTest, BasicAuthenticationAndAWrongPassword) {
    TinyproxyProcess proxy({"alice", "s3cret", 300});
    const std::string address = "127.0.0.1:" + std::to_string(proxy.port());
    // Credentials in the variable are percent-encoded ("%65" is "e").
    const ProgramRun good = runThrough({{"https_proxy", "http://alice:s3cr%65t@" + address}});
    EXPECT_EQ(good.exitCode, 100) << good.standardError;

    const ProgramRun wrong = runThrough({{"https_proxy", "http://alice:wrong-secret@" + address}});
    EXPECT_EQ(wrong.exitCode, 105);
    // Stops after 40 so that 401 and 407 both fit.
    EXPECT_THAT(wrong.standardError, HasSubstr("request failed. exception = the proxy " + address +
                                               " refused the tunnel to " + simulatorPeer() + ": 40"));
    for (const ProgramRun* result : {&good, &wrong}) {
        // This prefix is shared by the encoded form s3cr%65t and the decoded s3cret, so a leak of
        // either is caught.
        EXPECT_THAT(result->standardError, Not(HasSubstr("s3cr"))) << result->standardError;
        EXPECT_THAT(result->standardError, Not(HasSubstr("wrong-secret")));
        EXPECT_THAT(result->standardError, Not(HasSubstr("alice")));
        expectNoSecret(result->standardError);
    }
    EXPECT_THAT(allLogs(), Not(HasSubstr("wrong-secret")));
}

TEST_F(ProxyTest, HostsInNoProxyAreReachedDirectlyAndAProxyThatIsNotThereIsSaid) {
    const std::string deadProxy = "127.0.0.1:" + std::to_string(closedLoopbackPort());
    // The simulator is up, so a failure here shows that the program does not fall back to a direct
    // connection.
    const ProgramRun missing = runThrough({{"HTTPS_PROXY", "http://" + deadProxy}});
    EXPECT_EQ(missing.exitCode, 105);
    EXPECT_THAT(missing.standardError,
                HasSubstr("could not reach the proxy " + deadProxy + ": the connection was refused"));

    // The dead proxy is still set, so success has to come from the bypass. The entry matches
    // despite its capitals and the space after the comma.
    const ProgramRun bypassed =
        runThrough({{"HTTPS_PROXY", "http://" + deadProxy}, {"NO_PROXY", "example.org, LOCALHOST"}});
    EXPECT_EQ(bypassed.exitCode, 100) << bypassed.standardError;

    // A proxy of a kind that cannot be used ends the run before anything is sent.
    const std::size_t before = requestsReceived();
    // The scheme is refused as a setting, with 108 and not the 105 of a failed connection, so
    // nothing needs to listen on the port.
    const ProgramRun socks = runThrough({{"ALL_PROXY", "socks5://user:pw@127.0.0.1:1080"}});
    EXPECT_EQ(socks.exitCode, 108);
    EXPECT_THAT(socks.standardError, HasSubstr("can't use the proxy setting: "));
    EXPECT_THAT(socks.standardError, Not(HasSubstr("pw@")));
    // The bypassed run has sent requests already, so the count is compared with the one taken
    // before this run, not with 0.
    EXPECT_EQ(requestsReceived(), before);
}

TEST_F(ProxyTest, AProxyThatRefusesOrBreaksTheTunnelFailsThatStep) {
    FakeProxy refusing("HTTP/1.1 403 Forbidden");
    const ProgramRun refused =
        runThrough({{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(refusing.port())}});
    EXPECT_EQ(refused.exitCode, 105);
    EXPECT_THAT(refused.standardError,
                HasSubstr(" refused the tunnel to " + simulatorPeer() + ": 403 Forbidden\n"));

    // A 200 lets the program start TLS through the tunnel, so the failure must be told as a broken
    // handshake, not as a refusal.
    FakeProxy breaking("HTTP/1.1 200 Connection established");
    const ProgramRun broken =
        runThrough({{"HTTPS_PROXY", "http://127.0.0.1:" + std::to_string(breaking.port())}});
    EXPECT_EQ(broken.exitCode, 105);
    EXPECT_THAT(broken.standardError,
                HasSubstr("the tunnel through the proxy 127.0.0.1:" + std::to_string(breaking.port()) +
                          " to " + simulatorPeer() + " broke during the TLS handshake"));
    EXPECT_EQ(requestsReceived(), 0u);
}

}  // namespace
