// End-to-end tests of the main paths: both upload modes, the options, the settings files, the exit
// codes and the logs.

#include "tests/e2e/EndToEndFixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(EndToEndTest, ApiModeUploadsThePackageAndSubmitsTheTask) {
    // The leading zeros of the job id show that it is handled as text: the upload target and the
    // copy below are both named 0042.zip, not 42.zip.
    simulator->setScenario(
        R"({"account": {"username": "tester", "password": "pass word 1"}, "jobIds": ["0042"]})");
    const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig(";note=a b")});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;

    const auto login = received("accountToken");
    // A fatal assertion, because the next lines index the first element; the size checks before
    // the other indexed accesses serve the same purpose.
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0]->getObject("checks")->getValue<std::string>("appKey"), productionKey);
    EXPECT_TRUE(login[0]->getObject("checks")->getValue<bool>("passwordMatches"));

    const auto uploads = received("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), packageSha);
    EXPECT_EQ(uploads[0]->getValue<std::string>("target"), "/upload?name=0042.zip");
    // Together with the single upload above, this shows that api mode sends the package one way
    // only.
    EXPECT_TRUE(received("bucket").empty());
    EXPECT_EQ(percentagesOf(received("progress")), fullProgress);

    const auto submits = received("submitTask");
    ASSERT_EQ(submits.size(), 1u);
    const Record task = taskBody(submits[0]);
    // The exact count makes an additional member fail the test, even one that no line below names.
    EXPECT_EQ(task->size(), 6u);  // username, projectname, note, cameras, camera_ver, fileId
    // Numbers must travel as JSON strings too: the camera version is "2", not 2.
    for (const auto& member : *task) EXPECT_TRUE(member.second.isString()) << member.first;
    EXPECT_EQ(task->getValue<std::string>("cameras"), twoCameras);
    EXPECT_EQ(task->getValue<std::string>("camera_ver"), "2");
    EXPECT_EQ(task->getValue<std::string>("fileId"), "file-1");
    EXPECT_EQ(task->getValue<std::string>("username"), "tester");
    EXPECT_EQ(task->getValue<std::string>("projectname"), "Project X");
    // The note comes from the ";note=a b" appended to the login configuration, so a value with a
    // space must arrive whole.
    EXPECT_EQ(task->getValue<std::string>("note"), "a b");
    EXPECT_FALSE(task->has("password"));

    // The copy named after the job is gone, the package is untouched.
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    EXPECT_EQ(sha256Of(package), packageSha);

    const std::string logs = allLogs();
    ASSERT_EQ(logFiles().size(), 1u);
    EXPECT_THAT(logs,
                HasSubstr("] [Main] success to copy the scene file to " + folder + "/packages/0042.zip\n"));
    EXPECT_THAT(logs, HasSubstr("] [Main] " + std::string(twoCameras) + "\n"));
    EXPECT_THAT(logs, HasSubstr("] [Main] exit code: 100\n"));
    EXPECT_THAT(result.standardOutput, HasSubstr("Vantorel Version: 1.0 "));
    // The log files and the two output streams are checked separately, since a secret could show
    // up in one and not the other.
    expectNoSecret(logs);
    expectNoSecret(result.standardOutput + result.standardError);
}

// Runs the program with no -m, with "oss" and with "API". The last one shows that the mode is
// compared with regard to case: only the lower-case "api" of the other tests selects the direct
// upload.
TEST_F(EndToEndTest, EveryModeButApiPostsToTheBucket) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{}, {"-m", "oss"}, {"-m", "API"}}) {
        // The simulator keeps its records across the runs of one test, so each pass compares with
        // the count taken before it, and back() below is the post of the current run.
        const std::size_t before = received("bucket").size();
        std::vector<std::string> arguments{"-f", package, "-config", loginConfig()};
        arguments.insert(arguments.end(), mode.begin(), mode.end());
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        const auto buckets = received("bucket");
        ASSERT_EQ(buckets.size(), before + 1);
        EXPECT_EQ(buckets.back()->getObject("body")->getObject("file")->getValue<std::string>("sha256"),
                  packageSha);
    }
    // Checked once after the loop, so it covers the three runs together: none used the direct
    // upload, yet each submitted its task.
    EXPECT_TRUE(received("upload").empty());
    EXPECT_EQ(received("submitTask").size(), 3u);
    EXPECT_EQ(sha256Of(package), packageSha);
}

// The run gets no -config, so there is neither a user name nor a project name to send. The task
// then lacks the username member altogether, while projectname is still present with an empty
// value.
TEST_F(EndToEndTest, UserTokenOnTheCommandLineSkipsTheLogin) {
    simulator->setScenario(R"({"account": {"userToken": "given-token"}})");
    const ProgramRun result = run({"-f", package, "-t", "given-token", "-m", "api"});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_TRUE(received("accountToken").empty());
    // Only the account login is skipped; the service token is still requested, once.
    ASSERT_EQ(received("serviceToken").size(), 1u);
    const Record task = taskBody(received("submitTask").at(0));
    EXPECT_FALSE(task->has("username"));
    EXPECT_EQ(task->getValue<std::string>("projectname"), "");
    EXPECT_THAT(allLogs() + result.standardError, Not(HasSubstr("given-token")));
}

// Three runs pass both options, the key alone and the secret alone, in that order. Their logins
// are recorded in the same order, so logins[0] belongs to the full pair and indexes 1 and 2 to the
// incomplete ones.
TEST_F(EndToEndTest, KeyAndSecretFromTheCommandLineOnlyTogether) {
    ASSERT_EQ(run({"-f", package, "-m", "api", "-k", "CLIKEY", "-s", "CLISECRET", "-config", loginConfig()})
                  .exitCode,
              100);
    ASSERT_EQ(run({"-f", package, "-m", "api", "-k", "CLIKEY", "-config", loginConfig()}).exitCode, 100);
    ASSERT_EQ(run({"-f", package, "-m", "api", "-s", "CLISECRET", "-config", loginConfig()}).exitCode, 100);
    const auto logins = received("accountToken");
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[0]->getObject("checks")->getValue<std::string>("appKey"), "CLIKEY");
    // The simulator reports a hash of the secret it received, so the expected text is hashed
    // before the comparison.
    EXPECT_EQ(logins[0]->getObject("checks")->getValue<std::string>("appSecretSha256"),
              sha256OfText("CLISECRET"));
    // A lone key or secret is dropped, not combined with a built-in half: both runs must log in
    // with the production key and the production secret.
    for (int index : {1, 2}) {
        EXPECT_EQ(logins[index]->getObject("checks")->getValue<std::string>("appKey"), productionKey);
        EXPECT_EQ(logins[index]->getObject("checks")->getValue<std::string>("appSecretSha256"),
                  sha256OfText(productionSecret));
    }
    EXPECT_THAT(allLogs(), Not(HasSubstr("CLISECRET")));
}

TEST_F(EndToEndTest, AccountEnvironmentFromConfigSelectsTheTestCredentials) {
    // accountEnv is a JSON string here and the number 1 in the test of the settings file
    // locations; both forms must select testKey.
    writeConfig("{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": \"1\"}");
    ASSERT_EQ(run({"-f", package, "-m", "api", "-config", loginConfig()}).exitCode, 100);
    EXPECT_EQ(received("accountToken").at(0)->getObject("checks")->getValue<std::string>("appKey"), testKey);
}

TEST_F(EndToEndTest, AddressOptionReplacesTheHostConfiguration) {
    // config.json points nowhere and names the test environment; neither is read.
    writeConfig(R"({"hostAddress": "https://localhost:1", "accountEnv": 1})");
    const ProgramRun result =
        run({"-f", package, "-address", simulator->baseUrl(), "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    // Had accountEnv been read, the login would carry testKey, so the production key shows that
    // the option replaces the whole file and not just its address.
    EXPECT_EQ(received("accountToken").at(0)->getObject("checks")->getValue<std::string>("appKey"),
              productionKey);
}

TEST_F(EndToEndTest, MalformedConfigIsTreatedLikeAMissingOne) {
    // The default render service address of install.json is the simulator, so the run still succeeds.
    writeConfig("{\"hostAddress\": ");
    EXPECT_EQ(run({"-f", package, "-config", loginConfig()}).exitCode, 100);
    Poco::File(folder + "/bin/config.json").remove();
    EXPECT_EQ(run({"-f", package, "-config", loginConfig()}).exitCode, 100);
    EXPECT_THAT(allLogs(), HasSubstr("config.json message= can't open"));
}

// Works in three stages that build on each other: both files only in the user's folder, then a
// second config.json beside the program, then install.json in neither place. Reordering the moves
// and removals changes what the later runs find.
TEST_F(EndToEndTest, SettingsFilesAreLookedForBesideTheProgramThenInTheUsersFolder) {
    const std::string userFolder = folder + "/config/vantorel";
    Poco::File(userFolder).createDirectories();
    Poco::File(folder + "/bin/install.json").moveTo(userFolder + "/install.json");
    Poco::File(folder + "/bin/config.json").moveTo(userFolder + "/config.json");
    const ProgramRun user = run({"-f", package, "-config", loginConfig()});
    ASSERT_EQ(user.exitCode, 100) << user.standardError;
    EXPECT_THAT(user.standardError,
                HasSubstr("] [Main] installation settings: " + userFolder + "/install.json\n"));
    EXPECT_THAT(user.standardError,
                HasSubstr("] [readHostConfig] host configuration: " + userFolder + "/config.json\n"));

    // Beside the program comes first.
    writeConfig("{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": 1}");
    const ProgramRun beside = run({"-f", package, "-config", loginConfig()});
    ASSERT_EQ(beside.exitCode, 100) << beside.standardError;
    EXPECT_THAT(beside.standardError, HasSubstr("host configuration: " + folder + "/bin/config.json\n"));
    EXPECT_EQ(received("accountToken").back()->getObject("checks")->getValue<std::string>("appKey"), testKey);

    Poco::File(userFolder + "/install.json").remove();
    const ProgramRun none = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(none.exitCode, 108);
    // The message lists the places tried in search order: beside the program, the user's folder,
    // then /etc.
    EXPECT_THAT(none.standardError, HasSubstr(folder + "/bin/install.json, " + userFolder +
                                              "/install.json, /etc/vantorel/install.json"));
}

TEST_F(EndToEndTest, DefaultPackageInTheWorkingFolder) {
    // The folder is created here because the package must lie in it before the program starts;
    // without -f the program looks there for CRFiles.zip.
    Poco::File(workingFolder()).createDirectories();
    Poco::File(package).copyTo(workingFolder() + "/CRFiles.zip");
    const ProgramRun result = run({"-m", "api", "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_THAT(allLogs(), HasSubstr("] [Main] tovrin export file:" + workingFolder() + "/CRFiles.zip\n"));
    EXPECT_EQ(received("upload").at(0)->getObject("body")->getValue<std::string>("sha256"), packageSha);
}

// One row of the table below: the simulator's scenario, the arguments added to the usual ones, and
// what the run must show. logLine is searched for in standard error, not in the log file.
struct FailedRunCase {
    const char* name;
    const char* scenario;
    // Appended to the standard arguments, except that a list starting with "-f" takes the place of
    // the standard package.
    std::vector<std::string> extraArguments;
    int exitCode;
    const char* logLine;
    // Whether the package reaches the simulator before the run fails. It is true just for the
    // refused task, which is submitted after the upload.
    bool uploads;
};

TEST_F(EndToEndTest, RunsEndWithTheirExitCodes) {
    const FailedRunCase cases[] = {
        {"job refused",
         R"({"calls": {"createJob": {"status": 503, "reason": "Service Unavailable"}}})",
         {},
         104,
         "] [Main] create render job failure.\n",
         false},
        {"job id that reads as a number but is not a string of digits",
         R"({"jobIds": ["+57"]})",
         {},
         104,
         "the job id \"+57\" is not a string of digits; a job id is a whole number from 0 to "
         "9223372036854775807\n",
         false},
        {"task refused",
         R"({"taskAnswers": ["0"]})",
         {},
         104,
         "] [Main] create render task failure.\n",
         true},
        {"login refused",
         R"({"account": {"password": "another password"}})",
         {},
         105,
         "] [Main] getUserToken failed. username=tester appkey=PRODKEYPRODKEYPRODKEYPRODKEY0001\n",
         false},
        {"service token refused",
         R"({"calls": {"serviceToken": {"status": 500}}})",
         {},
         105,
         "] [Main] getKVXToken failed.\n",
         false},
        {"package missing", "{}", {"-f", "/nonexistent/scene.zip"}, 102, "] [Main] exit code: 102\n", false},
    };
    for (const FailedRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        simulator->setScenario(c.scenario);
        const std::size_t uploadsBefore = received("upload").size();
        std::vector<std::string> arguments{"-f", package, "-m", "api", "-config", loginConfig()};
        arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
        if (!c.extraArguments.empty() && c.extraArguments[0] == "-f")
            arguments.erase(arguments.begin(), arguments.begin() + 2);
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.logLine));
        EXPECT_EQ(received("upload").size() > uploadsBefore, c.uploads);
    }
    EXPECT_EQ(sha256Of(package), packageSha);
}

// The asterisk is outside the base64 alphabet, so decoding fails locally. The exit code is the 105
// of a refused login, but no login request may have been made, and the message names the field
// without quoting its value.
TEST_F(EndToEndTest, InvalidBase64PasswordEndsBeforeAnyTraffic) {
    const ProgramRun result =
        run({"-f", package, "-config", "username=tester;password=not*base64;projectname=p"});
    EXPECT_EQ(result.exitCode, 105);
    EXPECT_THAT(result.standardError, HasSubstr("\"password\""));
    EXPECT_THAT(result.standardError + allLogs(), Not(HasSubstr("not*base64")));
    EXPECT_TRUE(received("accountToken").empty());
}

// Covers three runs: no package, an install.json that breaks off, and none at all. The request
// count at the end is taken over all of them, so a single request from any run fails the test.
TEST_F(EndToEndTest, NoPackageAndBadInstallSettingsEndWith108BeforeAnyTraffic) {
    const ProgramRun noPackage = run({"-config", loginConfig()});
    EXPECT_EQ(noPackage.exitCode, 108);
    EXPECT_THAT(noPackage.standardError,
                HasSubstr("] [Main] tovrin export file not exists:" + workingFolder() + "/CRFiles.zip\n"));
    EXPECT_THAT(noPackage.standardError, HasSubstr("] [Main] exit code: 108\n"));

    writeInstall("{\"renderServiceAddress\": ");
    EXPECT_EQ(run({"-f", package, "-config", loginConfig()}).exitCode, 108);
    Poco::File(folder + "/bin/install.json").remove();
    const ProgramRun missing = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(missing.exitCode, 108);
    EXPECT_THAT(missing.standardError, HasSubstr("install.json"));
    EXPECT_EQ(requestsReceived(), 0u);
}

TEST_F(EndToEndTest, UnusableWorkingFolderEndsWith108) {
    writeFile(folder + "/blocker", "a file where the temporary folder should be");
    // TMPDIR names a regular file, so no folder can be created beneath it; the entry replaces the
    // inherited variable for this run.
    const ProgramRun result = run({"-f", package}, {{"TMPDIR", folder + "/blocker"}});
    EXPECT_EQ(result.exitCode, 108);
    EXPECT_THAT(result.standardError, HasSubstr("working folder"));
    EXPECT_EQ(requestsReceived(), 0u);
}

TEST_F(EndToEndTest, FailedAttemptsAreRetriedAfterAPause) {
    // One failure with three attempts allowed: attempt 0 gets status 500 and attempt 1 succeeds.
    // The message counts from zero, so "try again:0" must appear, "try again:1" must not, and two
    // uploads are recorded.
    simulator->setScenario(R"({"jobIds": ["77"], "uploads": {"failFirst": 1, "failStatus": 500}})");
    const ProgramRun result = run({"-f", package, "-m", "api", "-n", "3", "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_THAT(result.standardError, HasSubstr("] [Main] uploadScene data failure,try again:0\n"));
    EXPECT_THAT(result.standardError, Not(HasSubstr("try again:1")));
    ASSERT_EQ(received("upload").size(), 2u);
    // The last reported step carries over, so the second attempt starts by reporting step 0.
    EXPECT_EQ(percentagesOf(received("progress")), std::string(fullProgress) + " 0 " + fullProgress);
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
}

TEST_F(EndToEndTest, AllAttemptsFailingEndsWithTheLastResult) {
    simulator->setScenario(R"({"jobIds": ["77"], "uploads": {"failFirst": 5, "failStatus": 500}})");
    const ProgramRun result = run({"-f", package, "-m", "api", "-n", "2", "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 104);
    EXPECT_THAT(result.standardError, HasSubstr("] [Main] uploadScene data failure,try again:0\n"));
    // After the last attempt the run ends at once: no pause, no "try again".
    EXPECT_THAT(result.standardError, Not(HasSubstr("try again:1")));
    EXPECT_THAT(result.standardError,
                HasSubstr("] [Main] uploadScene data failure, no attempts left (2 made)\n"));
    EXPECT_THAT(result.standardError, HasSubstr("] [Main] exit code: 104\n"));
    // The service's own words are said.
    EXPECT_THAT(result.standardError,
                HasSubstr("http status failed: status=500 reason=Internal Server Error "
                          "host=localhost:" +
                          std::to_string(simulator->port()) + " message=simulated upload failure\n"));
    const auto uploads = received("upload");
    ASSERT_EQ(uploads.size(), 2u);
    // The second attempt starts only after the pause of 2000 ms.
    const auto secondsOf = [](const Record& record) {
        const std::string time = record->getValue<std::string>("time");  // 2026-12-15T05:01:40.558169Z
        return std::stoi(time.substr(11, 2)) * 3600.0 + std::stoi(time.substr(14, 2)) * 60.0 +
               std::stod(time.substr(17));
    };
    EXPECT_GE(secondsOf(uploads[1]) - secondsOf(uploads[0]), 1.9);
    EXPECT_TRUE(received("submitTask").empty());
    // A failed run removes its copy too.
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
}

// With job id 1001 the copy would get the very path of the package itself. The run must neither
// overwrite that file nor delete it in its final cleanup.
TEST_F(EndToEndTest, APackageNamedLikeItsCopyStaysUntouched) {
    simulator->setScenario(R"({"jobIds": ["1001"]})");
    const std::string named = folder + "/packages/1001.zip";
    // From here on the path in `package` no longer exists, so the rest of the test uses `named`.
    Poco::File(package).renameTo(named);
    const ProgramRun result = run({"-f", named, "-m", "api", "-config", loginConfig()});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_EQ(received("upload").at(0)->getObject("body")->getValue<std::string>("sha256"), packageSha);
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"1001.zip"});
    EXPECT_EQ(sha256Of(named), packageSha);
}

TEST_F(EndToEndTest, ChineseConfigValueArrivesAsUtf8) {
    const std::string projectName = "\xE6\xB8\xB2\xE6\x9F\x93\xE9\xA1\xB9\xE7\x9B\xAE";  // 渲染项目
    const std::string key = "\xE5\xA4\x87\xE6\xB3\xA8";                                  // 备注
    const ProgramRun result = run({"-f", package, "-m", "api", "-config",
                                   "username=tester;password=cGFzcyB3b3JkIDE=;projectname=" + projectName +
                                       ";" + key + "=" + projectName});
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_EQ(received("createJob").at(0)->getObject("body")->getValue<std::string>("name"), projectName);
    EXPECT_EQ(taskBody(received("submitTask").at(0))->getValue<std::string>(key), projectName);
}

// -h doesn't end the run. Without -f the program goes on to look for the default package and ends
// with 108, just as it would without the option.
TEST_F(EndToEndTest, HelpIsPrintedInTheConsoleEncodingAndTheRunGoesOn) {
    const ProgramRun result = run({"-h"});
    EXPECT_EQ(result.exitCode, 108);
    EXPECT_THAT(result.standardOutput, HasSubstr("----Kestrova Vantorel help----\n"));
    EXPECT_THAT(result.standardOutput,
                HasSubstr("-h \xE5\xB8\xAE\xE5\x8A\xA9\xE6\x96\x87\xE6\xA1\xA3\n"));  // 帮助文档
    // The defaults it names are the program's: object storage, and 10 attempts.
    EXPECT_THAT(result.standardOutput,
                HasSubstr("\xE7\xBC\xBA\xE7\x9C\x81\xE9\x87\x87\xE7\x94\xA8oss"));  // 缺省采用oss
    // The literal is split before 10 because a hexadecimal escape takes every hex digit that
    // follows: \xBC10 would be read as one escape that is too large for a char.
    EXPECT_THAT(result.standardOutput, HasSubstr("\xE7\xBC\xBA\xE7\x9C\x81\xE5\x80\xBC"
                                                 "10\n"));  // 缺省值10
    // rfind with position 0 can match only at the start, so the version line must come before the
    // help text.
    EXPECT_EQ(result.standardOutput.rfind("Vantorel Version: 1.0 ", 0), 0u);
}

TEST_F(EndToEndTest, RunsStartedTogetherWriteDifferentLogFiles) {
    const std::map<std::string, std::string> environment = runEnvironment();
    // Both programs are started before either is waited for, so they can overlap. Each has its own
    // output prefix, as a shared one would make them truncate and overwrite the same capture
    // files.
    ProgramLaunch first(program, {"-config", "a=1"}, environment, folder + "/first");
    ProgramLaunch second(program, {"-config", "a=2"}, environment, folder + "/second");
    EXPECT_EQ(first.wait().exitCode, 108);
    EXPECT_EQ(second.wait().exitCode, 108);
    const std::vector<std::string> files = logFiles();
    ASSERT_EQ(files.size(), 2u);
    // kestrova_<YYYY_mm_dd_HH_MM_SS>_<run number>.log: the run numbers differ, even within a second.
    const auto runNumber = [](const std::string& file) {
        const std::string name = Poco::Path(file).getBaseName();
        return name.substr(name.rfind('_') + 1);
    };
    EXPECT_NE(runNumber(files[0]), runNumber(files[1]));
    // Each log must reach its own exit line, which shows that both runs wrote to their files up to
    // the end.
    for (const std::string& file : files)
        EXPECT_THAT(ProgramLaunch::readFile(file), HasSubstr("exit code: 108"));
}

}  // namespace
