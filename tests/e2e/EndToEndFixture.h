#ifndef VANTOREL_TESTS_E2E_ENDTOENDFIXTURE_H
#define VANTOREL_TESTS_E2E_ENDTOENDFIXTURE_H

// The end-to-end fixture: the built vantorel program, run as its own process against the service
// simulator. Each test gets a folder with a copy of the program and its config.json and install.json
// beside it, its own TMPDIR (so its own working folder and log) and a sample render package.

#include <Poco/DigestStream.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Path.h>
#include <Poco/SHA2Engine.h>
#include <Poco/StreamCopier.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/ProgramRun.h"
#include "tests/support/SampleTask.h"
#include "tests/support/SimulatorProcess.h"

using Record = Poco::JSON::Object::Ptr;

inline const char* const productionKey = "PRODKEYPRODKEYPRODKEYPRODKEY0001";
inline const char* const productionSecret = "PRODSECRETPRODSECRETPRODSECRET01";
inline const char* const testKey = "TESTKEYTESTKEYTESTKEYTESTKEY0001";
inline const char* const testSecret = "TESTSECRETTESTSECRETTESTSECRET01";
inline const char* const userPassword = "pass word 1";
inline const char* const userPasswordBase64 = "cGFzcyB3b3JkIDE=";

inline std::string sha256Of(const std::string& path) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    Poco::DigestOutputStream digest(engine);
    std::ifstream file(path, std::ios::binary);
    Poco::StreamCopier::copyStream(file, digest);
    // Passes on the bytes still held in the stream's buffer; without it the digest could miss the
    // end of the file.
    digest.close();
    return Poco::DigestEngine::digestToHex(engine.digest());
}

inline std::string sha256OfText(const std::string& text) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(text);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The percentages of a list of numbers in text, in ascending order.
inline std::string ascending(const std::string& numbers) {
    std::vector<int> values;
    std::istringstream in(numbers);
    for (int value; in >> value;) values.push_back(value);
    std::sort(values.begin(), values.end());
    std::string list;
    for (int value : values) list += (list.empty() ? "" : " ") + std::to_string(value);
    return list;
}

// The reported percentages, in ascending order: the newest report still due when a body has left is
// made beside the one under way, so the two may arrive in either order.
inline std::string percentagesOf(const std::vector<Record>& progress) {
    std::string list;
    for (const Record& record : progress) {
        const std::string target = record->getValue<std::string>("target");
        list += (list.empty() ? "" : " ") + target.substr(target.find("percentage=") + 11);
    }
    return ascending(list);
}

// The progress reports of `attempts` whole transfers: steps of 5 up to 100, 100 once per attempt, no
// other step twice within one (reports the service had not answered yet when a body had left are
// reduced to the newest, so a fast transfer may report fewer steps).
inline ::testing::AssertionResult reportsOfWholeTransfers(const std::vector<Record>& progress, int attempts) {
    const std::string list = percentagesOf(progress);
    std::istringstream in(list);
    std::vector<int> count(101, 0);
    for (int value; in >> value;) {
        if (value < 0 || value > 100 || value % 5 != 0) return ::testing::AssertionFailure() << list;
        ++count[value];
    }
    if (count[100] != attempts) return ::testing::AssertionFailure() << list;
    for (int value = 5; value < 100; value += 5)
        if (count[value] > attempts) return ::testing::AssertionFailure() << list;
    return ::testing::AssertionSuccess();
}

class EndToEndTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { simulator = new SimulatorProcess(); }
    static void TearDownTestSuite() {
        delete simulator;
        simulator = nullptr;
    }

    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, which takes a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vantorel-e2e-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        for (const char* sub : {"bin", "tmp", "packages", "zip"})
            Poco::File(folder + "/" + sub).createDirectories();
        program = folder + "/bin/vantorel";
        // VANTOREL_E2E_PROGRAM runs the tests against another build of the program (an older one, say).
        const char* other = std::getenv("VANTOREL_E2E_PROGRAM");
        Poco::File(other != nullptr ? other : VANTOREL_PROGRAM).copyTo(program);
        writeConfig("{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": 0}");
        writeInstall(installJson());
        package = folder + "/packages/scene.zip";
        makePackage(package);
        packageSha = sha256Of(package);
        // The simulator outlives the test, so a scenario set by an earlier one must be cleared.
        simulator->setScenario("{}");
        // Read last, so requests from earlier tests are not counted as this one's.
        journalStart = simulator->journal().size();
    }

    void TearDown() override {
        // A failed test keeps its folder, with the logs and configuration files, for inspection.
        if (!HasFailure()) Poco::File(folder).remove(true);
    }

    // install.json with every address at the simulator, or the render service address given.
    std::string installJson(const std::string& renderServiceAddress = "") const {
        const std::string base = simulator->baseUrl();
        // Only the render service can be pointed elsewhere; the file, API and token addresses stay
        // at the simulator.
        const std::string render = renderServiceAddress.empty() ? base : renderServiceAddress;
        return "{\"renderServiceAddress\": \"" + render + "\", \"fileServiceAddress\": \"" + base +
               "\", \"apiServiceAddress\": \"" + base + "\", \"accountTokenUrls\": {\"production\": \"" +
               base + "/v3/api/oauth2/token\", \"test\": \"" + base +
               "/v3/api/oauth2/token\"}, \"appCredentials\": {" + "\"production\": {\"key\": \"" +
               productionKey + "\", \"secret\": \"" + productionSecret + "\"}, " + "\"test\": {\"key\": \"" +
               testKey + "\", \"secret\": \"" + testSecret + "\"}}}";
    }
    void writeConfig(const std::string& json) const { writeFile(folder + "/bin/config.json", json); }
    void writeInstall(const std::string& json) const { writeFile(folder + "/bin/install.json", json); }

    // A render package: a CRTask (by default the sample with two cameras) and some scene data, zipped
    // by the zip command.
    void makePackage(const std::string& path, const std::string& task = twoCameraTask()) const {
        writeFile(folder + "/zip/CRTask", task);
        std::string scene;
        // Yields varied but repeatable text: 0, 7919, 5831 and so on, until 300000 characters are
        // reached. That takes about 61000 numbers, so the product stays well within the range of
        // an int.
        for (int index = 0; scene.size() < 300000; ++index)
            scene += std::to_string(index * 7919 % 10007) + ",";
        writeFile(folder + "/zip/scene.bin", scene);
        // Changing into the folder first stores both entries by bare name, without the temporary
        // path.
        const std::string command = "cd '" + folder + "/zip' && zip -q -r '" + path + "' CRTask scene.bin";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string workingFolder() const { return folder + "/tmp/CloudRender"; }

    // The environment of every run: its own temporary and user configuration folders, the
    // simulator's CA trusted, a UTF-8 locale.
    std::map<std::string, std::string> runEnvironment() const {
        return {{"TMPDIR", folder + "/tmp"},
                {"XDG_CONFIG_HOME", folder + "/config"},
                {"SSL_CERT_FILE", simulator->caFile()},
                {"LANG", "C.UTF-8"}};
    }

    ProgramRun run(const std::vector<std::string>& arguments,
                   std::map<std::string, std::string> environment = {}) {
        // emplace leaves an existing key alone, so a value passed by the test wins over the
        // default, for instance its own LANG.
        for (const auto& [name, value] : runEnvironment()) environment.emplace(name, value);
        // Each run gets a numbered folder, run1, run2 and so on, so a second run in one test does
        // not mix with the first.
        ProgramLaunch launch(program, arguments, environment, folder + "/run" + std::to_string(++runCount));
        return launch.wait();
    }

    // The usual login settings plus the given extra pieces.
    static std::string loginConfig(const std::string& extra = "") {
        return std::string("username=tester;password=") + userPasswordBase64 + ";projectname=Project X" +
               extra;
    }

    // The journal lines of one endpoint written since the test began.
    std::vector<Record> received(const std::string& call) const {
        std::vector<Record> records = simulator->journal();
        std::vector<Record> matching;
        for (std::size_t index = journalStart; index < records.size(); ++index) {
            if (records[index]->getValue<std::string>("call") == call) matching.push_back(records[index]);
        }
        return matching;
    }
    std::size_t requestsReceived() const { return simulator->journal().size() - journalStart; }

    std::vector<std::string> logFiles() const {
        std::vector<std::string> files;
        const std::string logFolder = workingFolder() + "/log";
        // Iterating over a folder that doesn't exist would throw; before any log is written the
        // answer is simply an empty list.
        if (!Poco::File(logFolder).exists()) return files;
        for (Poco::DirectoryIterator it(logFolder), end; it != end; ++it)
            files.push_back(it.path().toString());
        return files;
    }
    // Everything the runs of this test logged to their files.
    std::string allLogs() const {
        std::string text;
        // Files come in the order the directory lists them, so the text suits searches but not
        // checks of order across files.
        for (const std::string& file : logFiles()) text += ProgramLaunch::readFile(file);
        return text;
    }

    std::vector<std::string> filesInPackageFolder() const {
        std::vector<std::string> names;
        for (Poco::DirectoryIterator it(folder + "/packages"), end; it != end; ++it)
            names.push_back(it.name());
        return names;
    }

    static Record taskBody(const Record& submit) { return submit->getObject("body"); }

    // Static because gtest creates a new fixture object for each test, while the simulator process
    // has to last for the suite.
    inline static SimulatorProcess* simulator = nullptr;
    std::string folder;
    std::string program;
    std::string package;
    std::string packageSha;
    std::size_t journalStart = 0;
    int runCount = 0;
};

inline void expectNoSecret(const std::string& text) {
    // Covers the password in both forms, both application secrets and the simulator's tokens. The
    // application keys are not in the list, so a text may contain them.
    for (const char* secret : {userPassword, userPasswordBase64, productionSecret, testSecret,
                               "sim-user-token", "sim-jwt-token", "sim-access-token"}) {
        EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(secret)));
    }
}

#endif  // VANTOREL_TESTS_E2E_ENDTOENDFIXTURE_H
