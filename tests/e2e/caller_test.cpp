// End-to-end tests of what programs that start the uploader rely on: the package checked before any
// request, settings from a private file or the environment, the events stream, the rate limit.

#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/BackgroundProcess.h"

#include <Poco/File.h>
#include <Poco/JSON/Parser.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The members every event of a kind has, with their JSON types ('s' text, 'n' number, 'b' true or
// false), as README.md documents them.
const std::map<std::string, std::string>& eventSchema() {
    static const std::map<std::string, std::string> schema = {
        {"start", "programVersion:s mode:s package:s packageSize:n attemptLimit:n"},
        {"stepBegin", "step:s"},
        {"stepEnd", "step:s ok:b"},
        {"progress", "attempt:n bytes:n total:n percent:n rate:n"},
        {"attemptFailed", "attempt:n reason:s retry:b pauseMs:n"},
        {"uploaded", "fileId:s"},
        {"end", "exitCode:n meaning:s"},
    };
    return schema;
}

// Reads the events stream: every line one JSON object of the schema, nothing else.
std::vector<Record> readEvents(const std::string& stream) {
    std::vector<Record> events;
    std::istringstream lines(stream);
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        Record event;
        try {
            event = Poco::JSON::Parser().parse(line).extract<Record>();
        } catch (const Poco::Exception& error) {
            ADD_FAILURE() << "not a JSON object: " << error.displayText();
            continue;
        }
        EXPECT_EQ(event->getValue<int>("version"), 1);
        EXPECT_TRUE(event->get("elapsedMs").isInteger());
        const auto kind = eventSchema().find(event->getValue<std::string>("event"));
        if (kind == eventSchema().end()) {
            ADD_FAILURE() << "an event of no known kind";
            continue;
        }
        std::istringstream members(kind->second);
        for (std::string member; members >> member;) {
            const std::string name = member.substr(0, member.size() - 2);
            const char type = member.back();
            if (!event->has(name)) {
                ADD_FAILURE() << "no member " << name;
                continue;
            }
            const Poco::Dynamic::Var value = event->get(name);
            if (type == 's') EXPECT_TRUE(value.isString()) << name;
            if (type == 'n') EXPECT_TRUE(value.isNumeric()) << name;
            if (type == 'b') EXPECT_TRUE(value.type() == typeid(bool)) << name;
        }
        events.push_back(event);
    }
    return events;
}

// The events as one line of words: "start", "step+job", "step-job:ok", "progress", ..., in order,
// progress events of one attempt run together into one "progress".
std::string eventOutline(const std::vector<Record>& events) {
    std::string outline;
    for (const Record& event : events) {
        const std::string kind = event->getValue<std::string>("event");
        std::string word = kind;
        if (kind == "stepBegin") word = "+" + event->getValue<std::string>("step");
        if (kind == "stepEnd")
            word = "-" + event->getValue<std::string>("step") + (event->getValue<bool>("ok") ? "" : ":failed");
        if (kind == "end") word = "end:" + std::to_string(event->getValue<int>("exitCode"));
        if (word == "progress" && outline.size() >= 8 && outline.compare(outline.size() - 8, 8, "progress") == 0)
            continue;
        outline += (outline.empty() ? "" : " ") + word;
    }
    return outline;
}

const Record* findEvent(const std::vector<Record>& events, const std::string& kind, const std::string& step = "") {
    for (const Record& event : events)
        if (event->getValue<std::string>("event") == kind &&
            (step.empty() || event->getValue<std::string>("step") == step))
            return &event;
    return nullptr;
}

// The progress events of an attempt rise to 100 %, one at least at every 5 % step.
void expectProgressOfAttempt(const std::vector<Record>& events, int attempt, std::uint64_t total) {
    std::vector<int> percents;
    std::uint64_t lastBytes = 0;
    for (const Record& event : events) {
        if (event->getValue<std::string>("event") != "progress" || event->getValue<int>("attempt") != attempt)
            continue;
        const std::uint64_t bytes = event->getValue<std::uint64_t>("bytes");
        EXPECT_GE(bytes, lastBytes);
        lastBytes = bytes;
        EXPECT_EQ(event->getValue<std::uint64_t>("total"), total);
        percents.push_back(event->getValue<int>("percent"));
    }
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(lastBytes, total);
    for (int step = 0; step <= 100; step += 5)
        EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [&](int p) { return p / 5 * 5 == step; }))
            << step;
}

class CallerTest : public EndToEndTest {
  protected:
    // A package whose entries are stored, not deflated, so a byte of the data is a byte of the file.
    // Runs the program through bash's `script` (the program is $0, `arguments` follow), for pipes; the
    // shell's own exit status is the program's when `script` ends with it.
    ProgramRun runThroughShell(const std::string& script, const std::vector<std::string>& arguments) {
        std::vector<std::string> wrapped{"-c", "set -o pipefail; " + script, program};
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        ProgramLaunch launch("/bin/bash", wrapped, runEnvironment(), folder + "/shell" + std::to_string(++runCount));
        return launch.wait();
    }

    void makeStoredPackage(const std::string& path) const {
        makePackage(folder + "/unused.zip");
        const std::string command = "cd '" + folder + "/zip' && zip -q -0 '" + path + "' CRTask scene.bin";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
};

TEST_F(CallerTest, ADamagedPackageEndsTheRunBeforeAnyRequest) {
    const std::string stored = folder + "/packages/stored.zip";
    makeStoredPackage(stored);
    std::string bytes = ProgramLaunch::readFile(stored);
    // A byte inside scene.bin's data: the text of its numbers is found in the file as it is.
    const std::size_t inData = bytes.find("7919,");
    ASSERT_NE(inData, std::string::npos);
    const std::string flipped = folder + "/packages/flipped.zip";
    writeFile(flipped, bytes.substr(0, inData) + char(bytes[inData] ^ 0x20) + bytes.substr(inData + 1));
    // Cut off inside scene.bin's data (as a copy that stopped early), and the same with the central
    // directory and end record put back after the cut, so the archive still looks whole to a reader
    // that starts at its end.
    const std::size_t directory = bytes.find("PK\x01\x02");
    ASSERT_NE(directory, std::string::npos);
    const std::string cut = folder + "/packages/cut.zip";
    writeFile(cut, bytes.substr(0, inData + 1000));
    const std::string cutWithEnd = folder + "/packages/cut-end.zip";
    std::string rejoined = bytes.substr(0, inData + 1000) + bytes.substr(directory);
    const std::uint32_t directoryOffset = static_cast<std::uint32_t>(inData + 1000);
    const std::size_t endRecord = rejoined.rfind("PK\x05\x06");
    ASSERT_NE(endRecord, std::string::npos);
    for (int index = 0; index < 4; ++index)
        rejoined[endRecord + 16 + index] = static_cast<char>(directoryOffset >> (8 * index));
    writeFile(cutWithEnd, rejoined);

    for (const auto& [path, problem] : std::vector<std::pair<std::string, std::string>>{
             {flipped, "the scene file is damaged: the entry \"scene.bin\": "},
             {cut, "the scene file is not a zip archive (no zip end record)"},
             {cutWithEnd, "the scene file is damaged: "}}) {
        SCOPED_TRACE(path);
        const ProgramRun result = run({"-f", path, "-m", "api", "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 103) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(problem));
        EXPECT_EQ(requestsReceived(), 0u);
    }
    EXPECT_THAT(ProgramLaunch::readFile(folder + "/run1.err"), HasSubstr("CRC"));

    // The same package whole is checked and uploaded; skipped, a damaged one goes out as it is.
    const ProgramRun whole = run({"-f", stored, "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(whole.exitCode, 100) << whole.standardError;
    EXPECT_THAT(whole.standardError, HasSubstr("the scene file was checked: 2 entries, every checksum right"));
    const ProgramRun skipped = run({"-f", flipped, "-no-check", "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(skipped.exitCode, 100) << skipped.standardError;
    EXPECT_THAT(skipped.standardError, HasSubstr("the scene file is not checked before the upload (-no-check)"));
    EXPECT_THAT(skipped.standardError, Not(HasSubstr("is not an option")));
}

TEST_F(CallerTest, SettingsFromAPrivateFileOrTheEnvironmentAreThoseOfTheCommandLine) {
    const std::string settings = loginConfig(";renderer=fast");
    const ProgramRun direct = run({"-f", package, "-m", "api", "-config", settings});
    ASSERT_EQ(direct.exitCode, 100) << direct.standardError;
    const std::string expected = taskBody(received("submitTask").back())->getValue<std::string>("projectname") +
                                 "|" + taskBody(received("submitTask").back())->getValue<std::string>("renderer");

    const std::string file = folder + "/settings.txt";
    // Written by a caller on Windows: a byte order mark and a line end.
    writeFile(file, "\xEF\xBB\xBF" + settings + "\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const ProgramRun fromFile = run({"-f", package, "-m", "api", "-config", "@" + file});
    ASSERT_EQ(fromFile.exitCode, 100) << fromFile.standardError;
    EXPECT_THAT(fromFile.standardError, HasSubstr("the settings are taken from -config @FILE"));
    const Record fileTask = taskBody(received("submitTask").back());
    EXPECT_EQ(fileTask->getValue<std::string>("projectname") + "|" + fileTask->getValue<std::string>("renderer"),
              expected);
    EXPECT_EQ(fileTask->getValue<std::string>("username"), "tester");

    for (const std::string& value : {settings, "@" + file}) {
        const ProgramRun fromEnvironment = run({"-f", package, "-m", "api"}, {{"VANTOREL_CONFIG", value}});
        ASSERT_EQ(fromEnvironment.exitCode, 100) << fromEnvironment.standardError;
        EXPECT_THAT(fromEnvironment.standardError, HasSubstr("the settings are taken from VANTOREL_CONFIG"));
        const Record task = taskBody(received("submitTask").back());
        EXPECT_EQ(task->getValue<std::string>("projectname") + "|" + task->getValue<std::string>("renderer"),
                  expected);
        expectNoSecret(fromEnvironment.standardError);
    }
    // -config on the command line comes first.
    const ProgramRun both = run({"-f", package, "-m", "api", "-config", "@" + file},
                                {{"VANTOREL_CONFIG", "username=other"}});
    ASSERT_EQ(both.exitCode, 100) << both.standardError;
    EXPECT_EQ(taskBody(received("submitTask").back())->getValue<std::string>("username"), "tester");

    // A file other users can read, one that is not there, a folder, and no name: nothing is sent.
    const std::size_t before = requestsReceived();
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    for (const auto& [value, problem] : std::vector<std::pair<std::string, std::string>>{
             {"@" + file, "is not private: other users may read or write it (mode 0640; chmod 600 makes it private)"},
             {"@" + folder + "/missing.txt", "does not exist; nothing is sent"},
             {"@" + folder, "is not a regular file"},
             {"@", "names no file after \"@\""}}) {
        SCOPED_TRACE(value);
        const ProgramRun refused = run({"-f", package, "-m", "api", "-config", value});
        EXPECT_EQ(refused.exitCode, 108);
        EXPECT_THAT(refused.standardError, HasSubstr(problem));
        const ProgramRun refusedFromEnvironment = run({"-f", package, "-m", "api"}, {{"VANTOREL_CONFIG", value}});
        EXPECT_EQ(refusedFromEnvironment.exitCode, 108);
    }
    EXPECT_EQ(requestsReceived(), before);
}

TEST_F(CallerTest, EventsOfSuccessfulRunsInBothModesOnStandardOutputOrAFile) {
    const std::uint64_t size = Poco::File(package).getSize();
    for (const std::string mode : {"api", "oss"}) {
        SCOPED_TRACE(mode);
        // On standard output: only events there, the version line and the log go to standard error.
        const ProgramRun result = run({"-f", package, "-m", mode, "-events", "-", "-config", loginConfig()});
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr("Vantorel Version: "));
        expectNoSecret(result.standardOutput);
        const std::vector<Record> events = readEvents(result.standardOutput);
        EXPECT_EQ(eventOutline(events),
                  "start +check -check +login -login +serviceToken -serviceToken +job -job +cameras -cameras "
                  "+copy -copy progress uploaded +task -task end:100");
        const Record start = events.front();
        EXPECT_EQ(start->getValue<std::string>("mode"), mode);
        EXPECT_EQ(start->getValue<std::string>("package"), package);
        EXPECT_EQ(start->getValue<std::uint64_t>("packageSize"), size);
        EXPECT_EQ(start->getValue<int>("attemptLimit"), 10);
        EXPECT_THAT(result.standardError,
                    HasSubstr("success: jobId = " +
                              (*findEvent(events, "stepEnd", "job"))->getValue<std::string>("jobId") + "\n"));
        EXPECT_EQ((*findEvent(events, "stepEnd", "cameras"))->getValue<int>("count"), 2);
        EXPECT_EQ((*findEvent(events, "stepEnd", "check"))->getValue<int>("entries"), 2);
        EXPECT_EQ((*findEvent(events, "uploaded"))->getValue<std::string>("fileId"),
                  taskBody(received("submitTask").back())->getValue<std::string>("fileId"));
        EXPECT_EQ(events.back()->getValue<std::string>("meaning"), "uploaded and the render task submitted");
        // The object-storage form is larger than the package by its fields.
        const std::uint64_t total = (*findEvent(events, "progress"))->getValue<std::uint64_t>("total");
        if (std::string(mode) == "api") EXPECT_EQ(total, size);
        expectProgressOfAttempt(events, 1, total);
    }
    // To a file, with -t: no login step; standard output keeps the version line.
    const std::string file = folder + "/events.jsonl";
    const ProgramRun toFile = run({"-f", package, "-m", "api", "-t", "given-token", "-events", file});
    ASSERT_EQ(toFile.exitCode, 100) << toFile.standardError;
    EXPECT_THAT(toFile.standardOutput, HasSubstr("Vantorel Version: "));
    EXPECT_EQ(eventOutline(readEvents(ProgramLaunch::readFile(file))),
              "start +check -check +serviceToken -serviceToken +job -job +cameras -cameras +copy -copy progress "
              "uploaded +task -task end:100");
}

TEST_F(CallerTest, EventsOfARunThatRetriesAndOfOneThatEnds) {
    simulator->setScenario(R"({"uploads": {"failFirst": 1, "failStatus": 500}})");
    const ProgramRun retried = run({"-f", package, "-m", "api", "-events", "-", "-config", loginConfig()});
    ASSERT_EQ(retried.exitCode, 100) << retried.standardError;
    const std::vector<Record> events = readEvents(retried.standardOutput);
    EXPECT_THAT(eventOutline(events), HasSubstr("-copy progress attemptFailed progress uploaded +task"));
    const Record failed = *findEvent(events, "attemptFailed");
    EXPECT_EQ(failed->getValue<int>("attempt"), 1);
    EXPECT_TRUE(failed->getValue<bool>("retry"));
    EXPECT_EQ(failed->getValue<int>("pauseMs"), 2000);
    // The reason is the one the log gives.
    const std::string reason = failed->getValue<std::string>("reason");
    EXPECT_THAT(reason, HasSubstr("status=500"));
    EXPECT_THAT(retried.standardError, HasSubstr(reason));
    expectProgressOfAttempt(events, 2, Poco::File(package).getSize());

    // Every attempt fails: the last says no retry follows, and the end says why.
    simulator->setScenario(R"({"uploads": {"failFirst": 1000, "failStatus": 500}})");
    const ProgramRun failedRun = run({"-f", package, "-m", "api", "-n", "2", "-events", "-", "-config", loginConfig()});
    EXPECT_EQ(failedRun.exitCode, 104) << failedRun.standardError;
    const std::vector<Record> failedEvents = readEvents(failedRun.standardOutput);
    EXPECT_THAT(eventOutline(failedEvents), HasSubstr("progress attemptFailed progress attemptFailed end:104"));
    EXPECT_FALSE(failedEvents[failedEvents.size() - 2]->getValue<bool>("retry"));
    EXPECT_EQ(failedEvents[failedEvents.size() - 2]->getValue<int>("pauseMs"), 0);

    // Damaged before any request: the check step fails and the run ends with 103.
    const std::string damaged = folder + "/packages/damaged.zip";
    makeStoredPackage(damaged);
    std::string bytes = ProgramLaunch::readFile(damaged);
    bytes[bytes.find("7919,")] ^= 0x20;
    writeFile(damaged, bytes);
    const ProgramRun refused = run({"-f", damaged, "-events", "-", "-config", loginConfig()});
    EXPECT_EQ(refused.exitCode, 103);
    EXPECT_EQ(eventOutline(readEvents(refused.standardOutput)), "start +check -check:failed end:103");
}

TEST_F(CallerTest, EventsOfAnInterruptedRunEndWithTheSignal) {
    simulator->setScenario(R"({"calls": {"upload": {"delayMs": 600000}}})");
    const std::string output = folder + "/interrupted";
    ProgramLaunch launch(program, {"-f", package, "-m", "api", "-events", "-", "-config", loginConfig()},
                         runEnvironment(), output);
    bool uploading = false;
    for (int poll = 0; poll < 1000 && !uploading; ++poll) {
        uploading = ProgramLaunch::readFile(output + ".err").find("start upload file") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(uploading);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    launch.sendSignal(SIGINT);
    const ProgramRun result = launch.wait(std::chrono::seconds(15));
    EXPECT_EQ(result.exitCode, 130) << result.standardError;
    const std::vector<Record> events = readEvents(result.standardOutput);
    ASSERT_FALSE(events.empty());
    EXPECT_THAT(eventOutline(events), HasSubstr("+copy -copy progress end:130"));
    EXPECT_EQ(events.back()->getValue<std::string>("meaning"), "interrupted by SIGINT");
}

TEST_F(CallerTest, AnEventsTargetThatFailsNeverStopsTheUpload) {
    // /dev/full takes no byte; a folder cannot be opened; a reader that has gone away breaks the pipe.
    for (const std::string target : {"/dev/full", folder.c_str()}) {
        SCOPED_TRACE(target);
        const ProgramRun result = run({"-f", package, "-m", "api", "-events", target, "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 100) << result.standardError;
        const std::string note = std::string("] [Main] the events ") + target;
        const std::size_t first = result.standardError.find(note);
        ASSERT_NE(first, std::string::npos) << result.standardError;
        EXPECT_EQ(result.standardError.find(note, first + 1), std::string::npos);
        EXPECT_THAT(result.standardError, HasSubstr("the run goes on without them"));
    }
    // The package named as the events file: refused before anything is written or sent.
    const std::string before = ProgramLaunch::readFile(package);
    const ProgramRun overPackage = run({"-f", package, "-events", package, "-config", loginConfig()});
    EXPECT_EQ(overPackage.exitCode, 108);
    EXPECT_THAT(overPackage.standardError, HasSubstr("the events file of -events is the scene file itself"));
    EXPECT_EQ(ProgramLaunch::readFile(package), before);

    const ProgramRun closed =
        runThroughShell("exec 3>&1; \"$0\" \"$@\" -events - | true", {"-f", package, "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(closed.exitCode, 100) << closed.standardError;
    EXPECT_THAT(closed.standardError, HasSubstr("the events standard output can't be written any more"));
}

#ifdef LINK_RELAY_PROGRAM
// The link relay in front of the simulator: a 100 Mbit/s link each way with a short delay. Ended by
// its pid when the test ends; it stops by itself after a minute in any case.
class LinkRelay {
  public:
    explicit LinkRelay(int targetPort) {
        folder = BackgroundProcess::temporaryFolder("caller-relay-");
        process.start({LINK_RELAY_PROGRAM, "--target", "127.0.0.1:" + std::to_string(targetPort), "--delay-ms", "5",
                       "--rate-mbit", "100", "--lifetime", "120", "--ready-file", folder + "/ready.json"},
                      folder + "/relay.out");
        for (int poll = 0; poll < 2000 && port == 0 && process.running(); ++poll) {
            const std::string ready = ProgramLaunch::readFile(folder + "/ready.json");
            const std::size_t digits = ready.find_first_of("0123456789");
            if (digits != std::string::npos && ready.find('}') != std::string::npos) port = std::stoi(ready.substr(digits));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (port == 0) throw std::runtime_error("link-relay did not get ready");
    }
    ~LinkRelay() {
        process.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string address() const { return "https://localhost:" + std::to_string(port); }

  private:
    std::string folder;
    BackgroundProcess process;
    int port = 0;
};

TEST_F(CallerTest, TheRateLimitHoldsTheBodyToItsPaceOnTheFirstAttempt) {
    // 16 MiB that no layer can compress, stored.
    std::string scene(16u << 20, '\0');
    std::mt19937 random(11);
    for (char& byte : scene) byte = static_cast<char>(random());
    writeFile(folder + "/zip/CRTask", twoCameraTask());
    writeFile(folder + "/zip/scene.bin", scene);
    Poco::File(package).remove();
    const std::string zip = "cd '" + folder + "/zip' && zip -q -0 '" + package + "' CRTask scene.bin";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    const std::uint64_t size = Poco::File(package).getSize();

    LinkRelay relay(simulator->port());
    simulator->setScenario(R"({"service": {"fileBaseUrl": ")" + relay.address() + R"("}, "policy": {"host": ")" +
                           relay.address() + R"(/bucket"}})");
    for (const std::string mode : {"api", "oss"}) {
        SCOPED_TRACE(mode);
        const std::string events = folder + "/rate-" + mode + ".jsonl";
        const ProgramRun result =
            run({"-f", package, "-m", mode, "-limit-rate", "2M", "-events", events, "-config", loginConfig()});
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr("the upload is limited to 2097152 bytes per second"));
        const std::vector<Record> all = readEvents(ProgramLaunch::readFile(events));
        EXPECT_EQ(findEvent(all, "attemptFailed"), nullptr);
        const Record* first = findEvent(all, "progress");
        const Record* uploaded = findEvent(all, "uploaded");
        ASSERT_TRUE(first != nullptr && uploaded != nullptr);
        EXPECT_EQ((*first)->getValue<std::uint64_t>("bytes"), 0u);
        EXPECT_EQ((*first)->getValue<int>("attempt"), 1);
        // From the body's first byte to the answer: the body's bytes at 2 MiB/s (8 s for the package;
        // the form's fields add a little), within 5 %.
        const std::uint64_t total = (*first)->getValue<std::uint64_t>("total");
        EXPECT_LT(total - size, 4096u);
        const double expected = static_cast<double>(total) / (2 << 20);
        const double took = ((*uploaded)->getValue<double>("elapsedMs") - (*first)->getValue<double>("elapsedMs")) / 1000;
        EXPECT_GT(took, expected * 0.95) << took;
        EXPECT_LT(took, expected * 1.05) << took;
        // Between the 21 steps of 5 %, at most ten progress events a second.
        const auto progressEvents = std::count_if(all.begin(), all.end(), [](const Record& event) {
            return event->getValue<std::string>("event") == "progress";
        });
        EXPECT_GE(progressEvents, 21);
        EXPECT_LE(progressEvents, 21 + 1 + static_cast<long>(took * 10) + 1);
        // The reported rate stays at the limit all along, never a burst above it.
        for (const Record& event : all)
            if (event->getValue<std::string>("event") == "progress" && event->getValue<std::uint64_t>("bytes") > (2u << 20))
                EXPECT_LE(event->getValue<std::uint64_t>("rate"), (2u << 20) * 1.02);
    }
}
#endif

TEST_F(CallerTest, ABadRateEndsTheRunBeforeAnyRequest) {
    for (const std::string value : {"2X", "0", "abc", "-1M", "2M5", "0.0001"}) {
        SCOPED_TRACE(value);
        const ProgramRun result = run({"-f", package, "-limit-rate", value, "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 108);
        EXPECT_THAT(result.standardError, HasSubstr("the value of -limit-rate (" + value + ")"));
    }
    EXPECT_EQ(requestsReceived(), 0u);
}

}  // namespace
