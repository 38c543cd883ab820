// A name that resolves to an IPv6 and an IPv4 address, from the system's own resolver: the program
// runs in a mount namespace of its own whose /etc/hosts (and /etc/gai.conf, which orders the
// addresses) are the test's, so nothing outside it sees them. Every service is on one family only;
// the run succeeds at its first attempt whichever family the system puts first. Needs unshare and
// the right to mount (root); skipped otherwise.
#include "tests/e2e/EndToEndFixture.h"

#include "tests/support/SlowReader.h"
#include "tests/support/StallServer.h"

#include <limits>

namespace {

using ::testing::HasSubstr;

class AddressFallbackRun : public EndToEndTest {
  protected:
    static bool privateMountsWork() {
        return std::system("unshare -m sh -c 'mount --bind /etc/hosts /etc/hosts' >/dev/null 2>&1") == 0;
    }

    // A run of the program whose system resolver reads `hosts` (and `gaiConf`, unless empty).
    ProgramRun runWith(const std::string& hosts, const std::string& gaiConf,
                       const std::vector<std::string>& arguments) {
        const std::string prefix = folder + "/names" + std::to_string(++runCount);
        writeFile(prefix + ".hosts", hosts);
        std::string mounts = "mount --bind '" + prefix + ".hosts' /etc/hosts";
        if (!gaiConf.empty()) {
            writeFile(prefix + ".gai", gaiConf);
            mounts += " && mount --bind '" + prefix + ".gai' /etc/gai.conf";
        }
        std::vector<std::string> command{"-m", "sh", "-c", mounts + " && exec \"$0\" \"$@\"", program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ProgramLaunch launch("/usr/bin/unshare", command, runEnvironment(), prefix);
        return launch.wait();
    }
};

TEST_F(AddressFallbackRun, EveryAddressOfTheNameIsTriedInTheSystemsOrder) {
    if (!privateMountsWork()) GTEST_SKIP() << "no private mount namespace here (unshare -m, mount --bind)";
    // The file service on [::1] only, in front of the simulator (which is on 127.0.0.1 only).
    SlowReader ipv6Only(simulator->port(), 1000 * 1000 * 1000, std::numeric_limits<std::uint64_t>::max(),
                        std::chrono::seconds(120), "::1");
    struct Case {
        const char* name;
        const char* hosts;
        const char* gaiConf;
    };
    const Case cases[] = {
        {"IPv6 first", "::1 localhost\n127.0.0.1 localhost\n", ""},
        // The system's sorting would put ::1 first; this precedence puts IPv4 first.
        {"IPv4 first", "127.0.0.1 localhost\n::1 localhost\n", "precedence ::ffff:0:0/96 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator->setScenario(R"({"service": {"fileBaseUrl": "https://localhost:)" +
                               std::to_string(ipv6Only.port()) + R"("}})");
        journalStart = simulator->journal().size();
        const ProgramRun result =
            runWith(c.hosts, c.gaiConf, {"-f", package, "-m", "api", "-n", "1", "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_EQ(received("upload").size(), 1u) << result.standardError;
        EXPECT_EQ(received("submitTask").size(), 1u) << result.standardError;
    }
}

TEST_F(AddressFallbackRun, AFailureNamesEveryAddressTried) {
    if (!privateMountsWork()) GTEST_SKIP() << "no private mount namespace here (unshare -m, mount --bind)";
    const std::string port = std::to_string(closedLoopbackPort());
    simulator->setScenario(R"({"service": {"fileBaseUrl": "https://localhost:)" + port + R"("}})");
    const ProgramRun result = runWith("::1 localhost\n127.0.0.1 localhost\n", "",
                                      {"-f", package, "-m", "api", "-n", "1", "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 107) << result.standardError;
    EXPECT_THAT(result.standardError,
                HasSubstr("could not reach localhost:" + port +
                          ": [::1]: the connection was refused; 127.0.0.1: the connection was refused"));
}

}  // namespace
