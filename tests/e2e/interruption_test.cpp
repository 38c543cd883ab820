// End-to-end tests that a request to stop ends the run wherever it waits: the TCP connect, the TLS
// handshake, the answer, an answer drip-fed for ever, the upload's answer, a progress report, the
// pause between attempts. Each wait would last minutes; the run must end soon after SIGTERM, with
// 143, its own line and no other, and no copy left beside the package.

#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/StallServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using ::testing::HasSubstr;

class InterruptionTest : public EndToEndTest {
  protected:
    // Starts a run, waits until its log shows `waitingAfter`, lets it wait a moment, sends SIGTERM and
    // expects the run to end by it.
    void expectEndedWhileWaiting(const std::string& what, const std::vector<std::string>& arguments,
                                 const std::string& waitingAfter, int signalNumber = SIGTERM,
                                 const std::string& signalName = "SIGTERM") {
        SCOPED_TRACE(what);
        const std::string output = folder + "/wait" + std::to_string(++runCount);
        ProgramLaunch launch(program, arguments, runEnvironment(), output);
        bool waiting = false;
        for (int poll = 0; poll < 1000 && !waiting; ++poll) {
            waiting = ProgramLaunch::readFile(output + ".err").find(waitingAfter) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(waiting) << ProgramLaunch::readFile(output + ".err");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::size_t loggedBefore = ProgramLaunch::readFile(output + ".err").size();
        launch.sendSignal(signalNumber);
        // Far shorter than any of the waits: only the signal can have ended the run this soon.
        const ProgramRun result = launch.wait(std::chrono::seconds(15));
        const std::string code = std::to_string(128 + signalNumber);
        EXPECT_EQ(result.exitCode, 128 + signalNumber) << result.standardError;
        // The interruption says so in one line; what it broke off (a send, a receive) says nothing.
        const std::string loggedAfter =
            result.standardError.substr(std::min(loggedBefore, result.standardError.size()));
        EXPECT_THAT(loggedAfter, HasSubstr("] [Main] interrupted by " + signalName +
                                           ", the upload was stopped. exit code: " + code + "\n"));
        EXPECT_EQ(std::count(loggedAfter.begin(), loggedAfter.end(), '\n'), 1) << loggedAfter;
        EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    }
};

TEST_F(InterruptionTest, ARequestToStopEndsEveryWait) {
    StallServer backlogged(StallServer::Mode::FullBacklog);
    StallServer silent(StallServer::Mode::Silent);
    const auto withTokenUrl = [&](const std::string& address) {
        std::string install = installJson();
        const std::string tokenUrl = simulator->baseUrl() + "/v3/api/oauth2/token";
        install.replace(install.find(tokenUrl), tokenUrl.size(),
                        "https://" + address + "/v3/api/oauth2/token");
        return install;
    };
    const std::vector<std::string> arguments{"-f", package, "-m", "api", "-n", "3", "-config", loginConfig()};

    writeInstall(withTokenUrl(backlogged.address()));
    expectEndedWhileWaiting("TCP connect", arguments, "getUserToken begin.");
    writeInstall(withTokenUrl(silent.address()));
    expectEndedWhileWaiting("TLS handshake", arguments, "getUserToken begin.");
    writeInstall(installJson());

    simulator->setScenario(R"({"calls": {"accountToken": {"delayMs": 600000}}})");
    expectEndedWhileWaiting("answer", arguments, "getUserToken begin.");
    simulator->setScenario(R"({"calls": {"accountToken": {"dripMs": 1000}}})");
    expectEndedWhileWaiting("drip-fed answer", arguments, "getUserToken begin.");
    simulator->setScenario(R"({"calls": {"upload": {"delayMs": 600000}}})");
    expectEndedWhileWaiting("upload answer", arguments, "start upload file");
    simulator->setScenario(R"({"calls": {"progress": {"delayMs": 600000}}})");
    expectEndedWhileWaiting("progress report", arguments, "start upload file");
    simulator->setScenario(R"({"uploads": {"failFirst": 5, "failStatus": 500}})");
    expectEndedWhileWaiting("pause between attempts", arguments, "http status failed: status=500");
    EXPECT_TRUE(received("submitTask").empty());
    EXPECT_EQ(sha256Of(package), packageSha);
}

// Every signal whose default action would end the process ends the run as SIGTERM does: its own code,
// its own line, the copy beside the package removed.
TEST_F(InterruptionTest, EverySignalThatWouldEndTheProcessEndsTheRunInOrder) {
    const struct {
        int number;
        const char* name;
    } signals[] = {{SIGQUIT, "SIGQUIT"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
                   {SIGALRM, "SIGALRM"},     {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
                   {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}};
    simulator->setScenario(R"({"uploads": {"failFirst": 1000, "failStatus": 500}})");
    for (const auto& signal : signals)
        expectEndedWhileWaiting(signal.name, {"-f", package, "-m", "api", "-config", loginConfig()},
                                "http status failed: status=500", signal.number, signal.name);
}

}  // namespace
