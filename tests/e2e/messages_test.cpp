// End-to-end tests of what the run says when something is wrong: settings files, options, services
// that refuse or cannot be reached. Every failure line says what happened in the user's terms.

#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/StallServer.h"

#include <Poco/File.h>

#include <fstream>
#include <iterator>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives the built program against a local simulator and judges it by its exit code and by what it
// prints. A test sets up one fault through a settings file, an argument, an environment variable
// or the simulator's scenario, calls run(), and then matches the text on standard error. Where a
// fault must be caught early, requestsReceived() has to stay 0. The scenario must be set before
// run(), because the program talks to the simulator while run() waits.
class MessagesTest : public EndToEndTest {};

// The template is read from the source tree and not repeated here, so the test keeps following the
// real file when its placeholders change.
TEST_F(MessagesTest, TheInstalledTemplateMustBeFilledInBeforeAnythingIsSent) {
    std::ifstream file(std::string(VANTOREL_SOURCE_DIR) + "/app/install.template.json", std::ios::binary);
    // The empty braces build an end-of-stream iterator, so the whole file is taken byte for byte.
    writeInstall(std::string(std::istreambuf_iterator<char>(file), {}));
    const ProgramRun result = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 108) << result.standardError;
    EXPECT_THAT(result.standardError,
                HasSubstr(folder + "/bin/install.json still holds the installed template's placeholders ("));
    EXPECT_THAT(result.standardError, HasSubstr("fill it in"));
    EXPECT_EQ(requestsReceived(), 0u);
}

// One run shows that a byte-order mark in both settings files is accepted; three more show that an
// unreadable install.json ends with 108 and a line that tells the user what to change.
TEST_F(MessagesTest, SettingsFilesMayStartWithAByteOrderMarkAndSyntaxErrorsSayWhere) {
    writeInstall("\xEF\xBB\xBF" + installJson());
    writeConfig("\xEF\xBB\xBF{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": 0}");
    const ProgramRun bom = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(bom.exitCode, 100) << bom.standardError;

    writeInstall("{\n  \"renderServiceAddress\": \"" + simulator->baseUrl() + "\",,\n}");
    const ProgramRun broken = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(broken.exitCode, 108);
    EXPECT_THAT(broken.standardError, HasSubstr(folder + "/bin/install.json: line 2, column " +
                                                std::to_string(30 + simulator->baseUrl().size()) +
                                                ": expected a member name in double quotes, found ','"));
    // This text is valid JSON, so it gets past the parser and fails on the kind of its top-level
    // value.
    writeInstall("[1]");
    const ProgramRun array = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(array.exitCode, 108);
    EXPECT_THAT(array.standardError,
                HasSubstr("install.json holds an array where a JSON object ({ ... }) belongs"));
    std::string notepad = "\xFF\xFE";  // Notepad's "Unicode": UTF-16 with a byte-order mark
    // The braces make a string of two characters, the letter and a zero byte. That is
    // little-endian UTF-16 only while installJson() stays plain ASCII.
    for (char character : installJson()) notepad += std::string{character, '\0'};
    writeInstall(notepad);
    const ProgramRun wide = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(wide.exitCode, 108);
    EXPECT_THAT(wide.standardError, HasSubstr("install.json is saved as UTF-16 (Notepad's \"Unicode\"); save "
                                              "it as UTF-8 (with or without a byte-order mark)"));
    // Whatever the cause, the line must show neither the first byte of a raw byte-order mark nor
    // the name of the library underneath. The first run is left out because it succeeded.
    for (const ProgramRun* result : {&broken, &array, &wide}) {
        EXPECT_THAT(result->standardError, Not(HasSubstr("\xEF"))) << result->standardError;
        EXPECT_THAT(result->standardError, Not(HasSubstr("Poco"))) << result->standardError;
    }
}

// A file where the working folder, or a folder above it, belongs is named, and so is the setting
// that moves the working folder; logging is not up yet, so standard error says it.
TEST_F(MessagesTest, AFileWhereTheWorkingFolderBelongsIsNamed) {
    // In the first case the file has the very name of the working folder; in the second it stands
    // one level above TMPDIR, so the folder named by TMPDIR can't exist either.
    const struct {
        std::string temporaryFolder;
        std::string file;
    } cases[] = {
        {folder + "/tmp", folder + "/tmp/CloudRender"},
        {folder + "/blocker/tmp", folder + "/blocker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file, "x");
        const ProgramRun result = run({"-f", package}, {{"TMPDIR", c.temporaryFolder}});
        EXPECT_EQ(result.exitCode, 108);
        // The comparison is with the whole text and not a part of it, so a further line on
        // standard error, such as an exit code line, would fail the test.
        EXPECT_EQ(result.standardError,
                  "can't set up the working folder " + c.temporaryFolder + "/CloudRender/: " + c.file +
                      " is a file, not a folder\nThe working folder is CloudRender in the "
                      "temporary folder " +
                      c.temporaryFolder +
                      "/ (from TMPDIR); set TMPDIR to a folder of your own to move it.\n");
        // The obstacle goes away again, so the next case meets only its own.
        Poco::File(c.file).remove();
    }
    EXPECT_EQ(requestsReceived(), 0u);
}

// An empty TMPDIR is taken as unset (the system's /tmp/), not as a blank folder name.
TEST_F(MessagesTest, AnEmptyTemporaryFolderSettingCountsAsUnset) {
    // The missing package gives the run a known end after the folders are set up: 102 shows it
    // came that far, where a working folder failure would give 108. It also shows that -h prints
    // the help without ending the run.
    const ProgramRun result = run({"-h", "-f", folder + "/missing.zip"}, {{"TMPDIR", ""}});
    EXPECT_EQ(result.exitCode, 102) << result.standardError;
    EXPECT_THAT(result.standardError, Not(HasSubstr("can't set up the working folder")));
    EXPECT_THAT(result.standardOutput, HasSubstr("----Kestrova Vantorel help----"));
}

// A token that would break its header, and a run without any credentials, end before any traffic
// and say what to give instead.
TEST_F(MessagesTest, CredentialsThatCannotBeSentEndTheRunBeforeAnyTraffic) {
    // A value that can't be used ends with 108, missing credentials with 105. The second row has
    // only a trailing carriage return, as a token read from a Windows text file would. The last
    // row shows that an empty -t together with a -config that names no user counts as no
    // credentials.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string line;
    } cases[] = {
        {{"-f", package, "-t", "token\r\nX-Injected: yes"},
         108,
         "] [Main] the value of -t holds a control character"},
        {{"-f", package, "-t", "token-from-windows\r"},
         108,
         "] [Main] the value of -t holds a control character"},
        {{"-f", package}, 105, "] [Main] no credentials: give a user token with -t, or a user name"},
        {{"-f", package, "-t", "", "-config", "projectname=p"}, 105, "] [Main] no credentials:"},
    };
    for (const auto& c : cases) {
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.line));
        // The message names the option but must not repeat its value, since that would print part
        // of a token.
        EXPECT_THAT(result.standardError, Not(HasSubstr("X-Injected")));
    }
    EXPECT_EQ(requestsReceived(), 0u);
}

// A token in an answer that would break its header makes that answer malformed: it is never sent.
TEST_F(MessagesTest, ATokenFromAnAnswerThatWouldBreakItsHeaderIsNeverSent) {
    // The raw strings keep \r\n as JSON escapes, so the scenario itself stays valid JSON and the
    // line break only comes into being when the text is parsed. The rows cover three different
    // token fields.
    const struct {
        const char* scenario;
        const char* line;
    } cases[] = {
        {R"({"account": {"userToken": "u\r\nX-Injected: yes"}})",
         "the answer's \"access_token\" holds a control character"},
        {R"({"service": {"token": "t\r\nX-Injected: yes"}})",
         "the answer's \"token\" holds a control character"},
        {R"({"service": {"accessToken": "a\r\nX-Injected: yes"}})",
         "the answer's \"accessToken\" holds a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        simulator->setScenario(c.scenario);
        journalStart = simulator->journal().size();
        const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 105) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.line));
        // Nothing is sent after the answer that held it.
        EXPECT_TRUE(received("createJob").empty());
        EXPECT_TRUE(received("upload").empty());
    }
}

// A line break in a value a line quotes (here the package path) can't forge a line of its own.
TEST_F(MessagesTest, ALineBreakInAPathIsEscapedInTheLog) {
    // Printed as it stands, this name would put "[Main] forged.zip" at the start of a line, where
    // it would look like the program's own message.
    const std::string odd = folder + "/packages/a\n[Main] forged.zip";
    const ProgramRun result = run({"-f", odd, "-t", "sim-user-token", "-m", "api"});
    EXPECT_EQ(result.exitCode, 102) << result.standardError;
    // The doubled backslash stands for a backslash followed by the letter n, the two characters
    // that must replace the line break.
    EXPECT_THAT(result.standardError, HasSubstr("a\\n[Main] forged.zip"));
    EXPECT_THAT(result.standardError, Not(HasSubstr("\n[Main] forged")));
}

// A redirect is not followed and will not change on the next attempt: one attempt, and the line
// says where it points.
TEST_F(MessagesTest, ARedirectedUploadIsNamedAndNotRetried) {
    // Status 307 asks a client to repeat the same method and body at the new address, so following
    // it would send the package to another host.
    simulator->setScenario(
        R"({"calls": {"upload": {"status": 307, "headers": {"Location": "https://elsewhere.example/upload"}, "answer": ""}}})");
    // Three attempts are allowed, so the single upload counted at the end comes from the decision
    // not to retry and not from a used-up limit.
    const ProgramRun result = run({"-f", package, "-m", "api", "-n", "3", "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 104) << result.standardError;
    EXPECT_THAT(
        result.standardError,
        HasSubstr("status=307 reason=Temporary Redirect host=localhost:" + std::to_string(simulator->port()) +
                  " location=https://elsewhere.example/upload (redirects are not followed)\n"));
    EXPECT_THAT(
        result.standardError,
        HasSubstr(
            "] [Main] uploadScene data failure; another attempt would meet the same answer (1 made)\n"));
    EXPECT_EQ(received("upload").size(), 1u);
}

// The misspelt option takes the argument after it along, so the address is not read as something
// else and the run still reaches the simulator through its settings. The -f at the very end has no
// value, yet it is reported as a repetition and the first one holds.
TEST_F(MessagesTest, ArgumentsThatAreNotTakenAsTheyStandAreNamed) {
    const ProgramRun result = run({"-f", package, "-adress", "https://elsewhere.example", "-n", "0", "-m",
                                   "api", "-config", loginConfig(), "-f"});
    EXPECT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_THAT(
        result.standardError,
        HasSubstr("] [Main] \"-adress\" is not an option; it and the argument after it are ignored\n"));
    EXPECT_THAT(result.standardError,
                HasSubstr("] [Main] the option -f is given more than once; the first one is used\n"));
    EXPECT_THAT(result.standardError,
                HasSubstr("] [Main] the value of -n is not a number above 0; 10 attempts are made\n"));
    // The ignored argument's text is not repeated, only the unknown option's name.
    EXPECT_THAT(result.standardError, Not(HasSubstr("elsewhere.example")));
}

// An unreachable service ends with 105 as other failures to get a token do, so only the text tells
// the user that the network and not the password is at fault.
TEST_F(MessagesTest, AServiceThatCannotBeReachedIsNotARefusedLogin) {
    const int port = closedLoopbackPort();
    std::string install = installJson();
    const std::string tokenUrl = simulator->baseUrl() + "/v3/api/oauth2/token";
    // Only the token address is redirected to the closed port; the rest of install.json stays
    // valid. If the address were not found, replace() would throw out_of_range, so the test can't
    // pass with an unchanged file.
    install.replace(install.find(tokenUrl), tokenUrl.size(),
                    "https://127.0.0.1:" + std::to_string(port) + "/v3/api/oauth2/token");
    writeInstall(install);
    const ProgramRun result = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 105);
    EXPECT_THAT(result.standardError,
                HasSubstr("] [getUserToken] request failed. exception = could not reach 127.0.0.1:" +
                          std::to_string(port) + ": the connection was refused\n"));
}

// Three failures that need different words: a refusal with a message of its own, a connection that
// ends in the middle of an answer, and an answer whose JSON stops early. The first hits job
// creation and ends with 104, the other two hit the service token and end with 105.
TEST_F(MessagesTest, FailuresSayWhatTheServiceSaidOrThatItsAnswerWasCutOff) {
    simulator->setScenario(
        R"({"calls": {"createJob": {"status": 503, "answer": {"code": "busy", "message": "MAINTENANCE-UNTIL-18h"}}}})");
    const ProgramRun busy = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(busy.exitCode, 104);
    EXPECT_THAT(busy.standardError,
                HasSubstr("] [postKVXRenderTask] http status failed: status=503 reason=Service Unavailable "
                          "host=localhost:" +
                          std::to_string(simulator->port()) + " message=MAINTENANCE-UNTIL-18h\n"));

    simulator->setScenario(R"({"calls": {"serviceToken": {"cutAnswer": true}}})");
    const ProgramRun cut = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(cut.exitCode, 105);
    EXPECT_THAT(cut.standardError,
                HasSubstr("] [getKVXToken] request failed. exception = the answer from localhost:"));
    EXPECT_THAT(cut.standardError, HasSubstr(" was cut off ("));

    simulator->setScenario(R"({"calls": {"serviceToken": {"malformedJson": true}}})");
    const ProgramRun shortJson = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(shortJson.exitCode, 105);
    EXPECT_THAT(shortJson.standardError, HasSubstr("the answer was cut off: its JSON ends early"));
    // Error lines quote the other side's answers, so all three outputs are searched for secrets as
    // well.
    for (const ProgramRun* result : {&busy, &cut, &shortJson}) expectNoSecret(result->standardError);
}

TEST_F(MessagesTest, AnAnswerTooLargeToReadFailsWithoutReadingIt) {
    // 1073741824 is 1024 * 1024 * 1024 bytes, or 1 GiB: 1024 times the limit of 1 MiB that the
    // error line names.
    simulator->setScenario(R"({"calls": {"accountToken": {"floodBytes": 1073741824}}})");
    const ProgramRun flooded = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(flooded.exitCode, 105);
    EXPECT_THAT(flooded.standardError, HasSubstr("is larger than 1 MiB (1073741824 bytes)"));
}

}  // namespace
