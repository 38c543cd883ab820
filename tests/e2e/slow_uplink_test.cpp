// A slow uplink: the file service reads the upload slowly (support/SlowReader.h), so when the
// program hands over the last byte, seconds of the package still wait in its send buffer. The
// service answers right after reading the last byte; the upload must pass on its first attempt.
#include "tests/e2e/EndToEndFixture.h"

#include "tests/support/SlowReader.h"

#include <random>

namespace {

class SlowUplinkRun : public EndToEndTest {
  protected:
    // A package that does not shrink when zipped, stored: `bytes` of scene data travel as they are.
    void makeIncompressiblePackage(std::size_t bytes) {
        writeFile(folder + "/zip/CRTask", twoCameraTask());
        std::string scene(bytes, '\0');
        std::mt19937 random(7);
        for (char& byte : scene) byte = static_cast<char>(random());
        writeFile(folder + "/zip/scene.bin", scene);
        Poco::File(package).remove();
        const std::string command = "cd '" + folder + "/zip' && zip -q -0 '" + package + "' CRTask scene.bin";
        ASSERT_EQ(std::system(command.c_str()), 0);
        packageSha = sha256Of(package);
    }
};

TEST_F(SlowUplinkRun, AnApiUploadStillLeavingAfterItsLastByteSucceedsAtOnce) {
    makeIncompressiblePackage(2 * 1024 * 1024);
    SlowReader link(simulator->port(), 350 * 1000);
    simulator->setScenario(R"({"service": {"fileBaseUrl": "https://localhost:)" +
                           std::to_string(link.port()) + R"("}})");
    const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    const auto uploads = received("upload");
    ASSERT_EQ(uploads.size(), 1u) << result.standardError;
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), packageSha);
}

// A service that takes seconds to confirm a package it has received whole: the run waits for the
// answer instead of sending the package again.
TEST_F(SlowUplinkRun, AnUploadAnsweredLateIsSentOnce) {
    simulator->setScenario(R"({"calls": {"upload": {"delayMs": 4500}}})");
    const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_EQ(received("upload").size(), 1u) << result.standardError;
}

}  // namespace
