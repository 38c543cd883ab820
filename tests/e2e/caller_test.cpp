// End-to-end tests of what programs that start the uploader rely on: the package checked before any
// request, settings from a private file or the environment, the events stream, the rate limit.

#include "tests/e2e/EndToEndFixture.h"

#include <Poco/File.h>

#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CallerTest : public EndToEndTest {
  protected:
    // A package whose entries are stored, not deflated, so a byte of the data is a byte of the file.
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

}  // namespace
