#include "client/UploadConversation.h"

#include "ClientTestSupport.h"

#include <algorithm>
#include <vector>

namespace vantorel::testing {
namespace {

using Mode = UploadConversation::UploadMode;

// What an observer that draws a bar is told.
struct SeenTransfer : UploadObserver {
    std::vector<std::uint64_t> starts;
    std::uint64_t progressCalls = 0;
    std::uint64_t lastSent = 0;
    std::uint64_t lastTotal = 0;

    void transferStarted(std::uint64_t total) override { starts.push_back(total); }
    void progress(std::uint64_t sent, std::uint64_t total) override {
        ++progressCalls;
        lastSent = sent;
        lastTotal = total;
    }
};

// The percentages the service was told for `jobId`, in the order they arrived.
std::vector<int> reportedSteps(const SimulatorProcess& simulator, const std::string& jobId) {
    std::vector<int> steps;
    for (const auto& record : simulator.journal("progress")) {
        const std::string target = record->getValue<std::string>("target");
        if (target.find("/jobs/" + jobId + "/") == std::string::npos) continue;
        steps.push_back(std::stoi(target.substr(target.find("percentage=") + 11)));
    }
    return steps;
}

class Conversation : public ClientTest {};

// The conversation reports the upload's progress to the service by itself: the observer only hears
// of the transfer, and every report of the attempt has reached the service when upload() returns.
TEST_F(Conversation, AnUploadReportsEveryStepBeforeItReturns) {
    for (const Mode mode : {Mode::Direct, Mode::ObjectStorage}) {
        // Reports answered late: the upload's answer comes first.
        simulator.setScenario(std::string(R"({"calls": {"progress": {"delayMs": 300}}, "jobIds": [)") +
                              (mode == Mode::Direct ? "57" : "58") + "]}");
        UploadConversation calls(*client, mode, simulator.baseUrl());
        ASSERT_TRUE(calls.getServiceToken("sim-user-token").succeeded()) << capture->dump();
        std::string jobId;
        ASSERT_TRUE(calls.createJob("Hall", jobId).succeeded()) << capture->dump();
        TestFile file(patternedBytes(300 * 1000));
        SeenTransfer seen;
        std::string fileId;
        ASSERT_TRUE(calls.upload(jobId, file.path(), jobId + ".zip", seen, fileId).succeeded())
            << capture->dump();

        ASSERT_EQ(seen.starts.size(), 1u);
        EXPECT_EQ(seen.lastTotal, seen.starts[0]);
        EXPECT_EQ(seen.lastSent, seen.lastTotal);
        EXPECT_EQ(seen.progressCalls, (seen.lastTotal + 4095) / 4096);
        // Steps of 5 %, each once, the last step among them; a fast transfer may leave some out.
        std::vector<int> steps = reportedSteps(simulator, jobId);
        std::sort(steps.begin(), steps.end());
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), 100);
        EXPECT_EQ(std::adjacent_find(steps.begin(), steps.end()), steps.end());
        EXPECT_TRUE(
            std::all_of(steps.begin(), steps.end(), [](int step) { return step > 0 && step % 5 == 0; }));
    }
}

}  // namespace
}  // namespace vantorel::testing
