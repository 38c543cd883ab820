/*
 * Runs initLogging against a temporary folder and looks at the files it leaves: their names, the
 * layout of their lines and how many old ones survive. Loggers are global to the process, so the
 * fixture remembers the root channel before each test and puts it back afterwards. The tests read
 * the log while its channel is still open, so lines must reach the file without waiting for it to
 * be closed.
 */
#include "app/Logging.h"

#include <Poco/DateTime.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "tests/support/TestFiles.h"

namespace vantorel {
namespace {

// Gives bare names without the folder, in no promised order.
std::vector<std::string> filesIn(const Poco::Path& folder) {
    std::vector<std::string> names;
    Poco::File(folder).list(names);
    return names;
}

std::string contentOf(const Poco::Path& file) {
    std::ifstream in(file.toString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// initLogging sends every logger to a file in a new folder. Afterwards the loggers go back to their
// earlier channel, which closes the file (Windows removes no folder holding an open file), and the
// folder goes.
class Logging : public ::testing::Test {
  protected:
    void TearDown() override {
        // This reaches the loggers below the root too. "Main" has a channel pointer of its own, so
        // resetting the root alone would leave it holding the file open.
        Poco::Logger::setChannel("", earlierChannel);
        // With an error code a failed removal doesn't throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(workingFolder, ignored);
    }

    // Set while the fixture is constructed, thus before the test body calls initLogging. The
    // pointer keeps the channel alive while no logger uses it.
    const Poco::Channel::Ptr earlierChannel = Poco::Logger::root().getChannel();
    const std::filesystem::path workingFolder = testfiles::makeTemporaryFolder("vantorel-logging-");
};

TEST_F(Logging, WritesLinesInTheFixedLayoutToItsOwnFile) {
    std::string folder = testfiles::text(workingFolder / "CloudRender");

    ASSERT_TRUE(initLogging(folder, "kestrova", std::make_shared<ConsoleOutput>(std::clog)).succeeded());
    // Four lines go in at different levels and two come out: debug and trace lie below the
    // information level.
    Poco::Logger& main = Poco::Logger::get("Main");
    main.information("ready to create render job");
    main.debug("a debug line");
    main.trace("a trace line");
    main.error("an error line");

    Poco::Path logFolder = Poco::Path::forDirectory(folder).pushDirectory("log");
    std::vector<std::string> names = filesIn(logFolder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(names[0], std::regex(R"(kestrova_\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d+\.log)")))
        << names[0];
    // "kestrova_" is 9 characters long, so the four digits of the year start at position 9.
    EXPECT_EQ(names[0].substr(9, 4), std::to_string(Poco::DateTime().year()));

    std::string text = contentOf(Poco::Path(logFolder, names[0]));
    // Matches a start such as "[2020/Dec/10|11:36:26] [Main] ". The whole line has to match, so a
    // level or milliseconds added to the layout would fail.
    const std::string prefix =
        R"(\[\d{4}/(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)/\d{2}\|\d{2}:\d{2}:\d{2}\] \[Main\] )";
    std::istringstream lines(text);
    std::vector<std::string> seen;
    for (std::string current; std::getline(lines, current);) seen.push_back(current);
    ASSERT_EQ(seen.size(), 2u) << text;
    EXPECT_TRUE(std::regex_match(seen[0], std::regex(prefix + "ready to create render job"))) << seen[0];
    EXPECT_TRUE(std::regex_match(seen[1], std::regex(prefix + "an error line"))) << seen[1];
}

// Logs do not pile up: the newest 100 of the run's log files are kept, this run's among them; other
// files and links are left alone.
TEST_F(Logging, KeepsTheNewestHundredLogFiles) {
    namespace fs = std::filesystem;
    const fs::path logFolder = workingFolder / "CloudRender" / "log";
    // Made before initLogging runs, so that it finds old logs to clear away.
    fs::create_directories(logFolder);
    const auto now = fs::file_time_type::clock::now();
    for (int index = 0; index < 120; ++index) {
        const fs::path old = logFolder / ("kestrova_2020_01_01_00_00_00_" + std::to_string(index) + ".log");
        // The temporary stream is closed at the end of this statement, so no later write can
        // replace the time set next.
        std::ofstream(old) << "old run " << index << "\n";
        // The higher the index, the newer the file.
        fs::last_write_time(old, now - std::chrono::hours(1000 - index));
    }
    // Each of these two files meets only half of the name pattern: this one has the ending without
    // the prefix, the next one the prefix without the ending.
    std::ofstream(logFolder / "other.log") << "not a run's log\n";
    std::ofstream(logFolder / "kestrova_notes.txt") << "not a log\n";

    ASSERT_TRUE(initLogging(testfiles::text(workingFolder / "CloudRender"), "kestrova",
                            std::make_shared<ConsoleOutput>(std::clog))
                    .succeeded());
    std::vector<std::string> runLogs;
    for (const std::string& name : filesIn(Poco::Path(testfiles::text(logFolder)))) {
        // The length is checked before the subtraction, which would wrap around for a name shorter
        // than four characters.
        if (name.rfind("kestrova_", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".log") == 0)
            runLogs.push_back(name);
    }
    EXPECT_EQ(runLogs.size(), 100u);
    // The 99 newest old ones stay, besides this run's own.
    for (int index = 0; index < 120; ++index) {
        const bool kept =
            fs::exists(logFolder / ("kestrova_2020_01_01_00_00_00_" + std::to_string(index) + ".log"));
        // 120 old files and the new one make 121, so the 21 oldest go, index 0 to 20. Names sorted
        // as text would put 100 before 99, so the times have to decide.
        EXPECT_EQ(kept, index >= 21) << index;
    }
    EXPECT_TRUE(fs::exists(logFolder / "other.log"));
    EXPECT_TRUE(fs::exists(logFolder / "kestrova_notes.txt"));
}

TEST_F(Logging, RunNumbersIncrease) {
    // Only the order matters; the numbers may have gaps between them.
    std::uint64_t first = nextUniqueLogId();
    std::uint64_t second = nextUniqueLogId();
    EXPECT_GT(second, first);
}

}  // namespace
}  // namespace vantorel
