// End-to-end tests of the paths where real machines differ from the happy one: names already taken
// beside the package, links, failures after the copy, requests to stop, unusable working folders,
// damaged packages, addresses that are not https, paths in another encoding, a full disk.

#include "tests/e2e/EndToEndFixture.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/DirectoryIterator.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timespan.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Sets up awkward files, folders, signals and limits around one package, runs the program against
// the simulator, and then looks at three things: the exit code, what the simulator received, and
// what is left on disk. The helpers serve the last two: uploadedSha() tells whether the bytes that
// arrived are the package's, and copyFoldersLeft() whether a copy made in the working folder was
// removed. Since the simulator's record grows over several runs within a test, loops note the
// number of uploads before a run and use it as the index of that run's own upload.
class RobustnessTest : public EndToEndTest {
  protected:
    // Folders the run made for copies in the working folder, left behind.
    std::vector<std::string> copyFoldersLeft() const {
        std::vector<std::string> left;
        // No working folder means no copies left. Without this check the iterator below would
        // throw on the missing path.
        if (!Poco::File(workingFolder()).exists()) return left;
        // rfind with position 0 can match only at the start of the name, so this is a test for the
        // prefix.
        for (Poco::DirectoryIterator it(workingFolder()), end; it != end; ++it)
            if (it.name().rfind("upload-", 0) == 0) left.push_back(it.name());
        return left;
    }

    // The hash is taken from the simulator's record of the upload, so it describes the bytes that
    // arrived and not those on disk. With fewer uploads than index + 1, at() throws and the test
    // fails instead of comparing nothing.
    std::string uploadedSha(std::size_t index = 0) const {
        return received("upload").at(index)->getObject("body")->getValue<std::string>("sha256");
    }

    // Runs with a limit on the size of the files the program writes (KiB), as a full disk would.
    ProgramRun runWithFileSizeLimit(int kibibytes, const std::vector<std::string>& arguments) {
        // After -c and its script, bash takes the next argument as $0 and the rest as "$@", so
        // exec starts the program with its arguments unsplit. In bash, ulimit -f counts units of
        // 1024 bytes. Going over the limit normally kills the process with SIGXFSZ; the empty trap
        // ignores that signal, and ignored signals stay ignored across exec, so the program sees a
        // failed write ("File too large") instead.
        std::vector<std::string> wrapped{
            "-c", "ulimit -f " + std::to_string(kibibytes) + " && trap '' XFSZ && exec \"$0\" \"$@\"",
            program};
        wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
        // The counter gives each limited run output files of its own, so two runs in one test
        // don't mix their text.
        ProgramLaunch launch("/bin/bash", wrapped, runEnvironment(),
                             folder + "/limited" + std::to_string(++runCount));
        return launch.wait();
    }
};

// The job's name can be taken in three ways: by a plain file, by a link to an existing file, and
// by a link to nothing. In each the package must still arrive whole, with the copy made in the
// working folder.
TEST_F(RobustnessTest, ANameTakenBesideThePackageIsNeverTouched) {
    std::ofstream(folder + "/packages/1002.zip", std::ios::binary) << "another package";
    std::ofstream(folder + "/elsewhere.txt") << "a file of the user's";
    ASSERT_EQ(::symlink((folder + "/elsewhere.txt").c_str(), (folder + "/packages/1004.zip").c_str()), 0);
    // This link dangles, so a check that follows links reports the name as free, while opening it
    // for writing would create the file it points to. The check on "/nothing" below catches that.
    ASSERT_EQ(::symlink((folder + "/nothing").c_str(), (folder + "/packages/1005.zip").c_str()), 0);
    for (const char* jobId : {"1002", "1004", "1005"}) {
        SCOPED_TRACE(jobId);
        simulator->setScenario(std::string(R"({"jobIds": [")") + jobId + R"("]})");
        // Taken before the run, the count is the index of the upload the run is about to make:
        // with 0 uploads so far, this run's is number 0.
        const std::size_t uploads = received("upload").size();
        const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_EQ(uploadedSha(uploads), packageSha);
        // The service still gets the job's name, although the local copy lies in another folder.
        EXPECT_EQ(received("upload").at(uploads)->getValue<std::string>("target"),
                  std::string("/upload?name=") + jobId + ".zip");
        EXPECT_THAT(result.standardError, HasSubstr("the copy goes to " + workingFolder() + "/upload-"));
    }
    EXPECT_EQ(ProgramLaunch::readFile(folder + "/packages/1002.zip"), "another package");
    EXPECT_EQ(ProgramLaunch::readFile(folder + "/elsewhere.txt"), "a file of the user's");
    EXPECT_FALSE(Poco::File(folder + "/nothing").exists());
    EXPECT_EQ(sha256Of(package), packageSha);
    EXPECT_TRUE(copyFoldersLeft().empty());
    // Four entries: the package and the three names put there above. A fifth would be a copy left
    // behind.
    EXPECT_EQ(filesInPackageFolder().size(), 4u);
}

// Both names lead to the package's own bytes, once by a hard link and once by a symbolic one.
// Copying the package onto either would open the source itself for writing and could empty it, so
// its hash is checked after each run.
TEST_F(RobustnessTest, ALinkToThePackageUnderTheJobsNameUploadsThePackageAsItIs) {
    ASSERT_EQ(::link(package.c_str(), (folder + "/packages/2001.zip").c_str()), 0);
    ASSERT_EQ(::symlink(package.c_str(), (folder + "/packages/2002.zip").c_str()), 0);
    for (const char* jobId : {"2001", "2002"}) {
        SCOPED_TRACE(jobId);
        simulator->setScenario(std::string(R"({"jobIds": [")") + jobId + R"("]})");
        const std::size_t uploads = received("upload").size();
        const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_EQ(uploadedSha(uploads), packageSha);
        EXPECT_EQ(sha256Of(package), packageSha);
    }
    // The package and its two links are still there, and nothing was added or removed.
    EXPECT_EQ(filesInPackageFolder().size(), 3u);
    EXPECT_TRUE(copyFoldersLeft().empty());
}

// A package uploaded in place that another program cuts short while an attempt is under way is not
// uploaded again as the package: the next attempt sees it changed.
TEST_F(RobustnessTest, APackageThatChangesBetweenAttemptsEndsTheRun) {
    // Only the first upload is refused, so a second attempt would succeed if the program made one.
    simulator->setScenario(R"({"jobIds": ["3001"], "uploads": {"failFirst": 1, "failStatus": 500}})");
    const std::string named = folder + "/packages/3001.zip";
    Poco::File(package).renameTo(named);
    const std::string output = folder + "/changing";
    // The program is started without waiting for it, because the file must change while the run is
    // still going. Allowing three attempts makes sure that the run ends because of the change and
    // not because its attempts are used up.
    ProgramLaunch launch(program, {"-f", named, "-m", "api", "-n", "3", "-config", loginConfig()},
                         runEnvironment(), output);
    bool failedOnce = false;
    // Polls the error output every 10 ms for up to 1000 rounds, about 10 s, until the first
    // attempt has failed. Cutting the file earlier would spoil the first attempt instead of the
    // pause after it.
    for (int poll = 0; poll < 1000 && !failedOnce; ++poll) {
        failedOnce = ProgramLaunch::readFile(output + ".err").find("status=500") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(failedOnce) << ProgramLaunch::readFile(output + ".err");
    // Within the pause of 2 s after the failed attempt.
    ASSERT_EQ(::truncate(named.c_str(), 1000), 0);
    const ProgramRun result = launch.wait();
    EXPECT_EQ(result.exitCode, 103) << result.standardError;
    EXPECT_THAT(result.standardError,
                HasSubstr("] [Main] the package changed while it was being uploaded: " + named + "\n"));
    EXPECT_THAT(
        result.standardError,
        HasSubstr("] [Main] the scene file is named after the job already; it is uploaded in place: "));
    EXPECT_THAT(result.standardError, Not(HasSubstr("success to copy")));
    // The one upload is the attempt that was refused; after the change there is neither a second
    // one nor a submitted task.
    EXPECT_EQ(received("upload").size(), 1u);
    EXPECT_TRUE(received("submitTask").empty());
}

// A copy that does not fit beside the package goes to the working folder; the package's folder is a
// small file system of its own here (mounting one needs the superuser).
TEST_F(RobustnessTest, AFullPackageFolderGetsTheCopyInTheWorkingFolder) {
    const std::string small = folder + "/small";
    Poco::File(small).createDirectories();
    // Rounds up to whole pages of 4096 bytes: a package of 5000 bytes gives (5000 + 4095) / 4096 =
    // 2 pages.
    const std::uint64_t pages = (Poco::File(package).getSize() + 4095) / 4096;
    // One page more than the package needs lets the package in but leaves too little room for a
    // second one. This works only while the package takes more than one page.
    const std::string mount =
        "mount -t tmpfs -o size=" + std::to_string((pages + 1) * 4096) + " tmpfs '" + small + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "can't mount a small file system here";
    const std::string inSmall = small + "/scene.zip";
    Poco::File(package).copyTo(inSmall);
    const ProgramRun result = run({"-f", inSmall, "-m", "api", "-config", loginConfig()});
    std::vector<std::string> left;
    // The names are collected while the small file system is still mounted; after umount the
    // folder would look empty.
    for (Poco::DirectoryIterator it(small), end; it != end; ++it) left.push_back(it.name());
    // Unmounting comes before the first assertion, since a failed ASSERT leaves the test at once
    // and would leave the mount in place.
    std::system(("umount '" + small + "'").c_str());
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_THAT(result.standardError, HasSubstr("its folder is read-only or full); the copy goes to "));
    EXPECT_EQ(uploadedSha(), packageSha);
    EXPECT_EQ(left, std::vector<std::string>{"scene.zip"});
    EXPECT_TRUE(copyFoldersLeft().empty());
}

// The folder can be read but takes no new entry, so the copy beside the package fails at once and
// has to go elsewhere.
TEST_F(RobustnessTest, AFolderThatRefusesNewFilesGetsTheCopyInTheWorkingFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    ::chmod((folder + "/packages").c_str(), 0555);
    // The folder is opened again right after this run and before any assertion, so a failing test
    // doesn't leave a folder that can't be cleaned up.
    const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
    ::chmod((folder + "/packages").c_str(), 0755);
    ASSERT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_EQ(uploadedSha(), packageSha);
    EXPECT_TRUE(copyFoldersLeft().empty());
}

// Whatever ends the upload, the copy named after the job must be gone afterwards. The cases also
// pin down which exit code belongs to which kind of failure.
TEST_F(RobustnessTest, EveryFailedAttemptSequenceRemovesTheCopy) {
    struct Case {
        const char* scenario;
        int exitCode;
    };
    // With -n 1 a single attempt is made, so five failures in a row are more than enough. An error
    // status gives 104, a refused file type 106, a connection reset or an unreadable answer 107,
    // and another refusal code 108.
    const Case cases[] = {
        {R"({"jobIds": ["31"], "uploads": {"failFirst": 5, "failStatus": 500}})", 104},
        {R"({"jobIds": ["32"], "calls": {"upload": {"code": "file.type.not.support", "message": "m"}}})",
         106},
        {R"({"jobIds": ["33"], "uploads": {"resetFirst": 5, "resetAfterBytes": 1000}})", 107},
        {R"({"jobIds": ["34"], "calls": {"upload": {"malformedJson": true}}})", 107},
        {R"({"jobIds": ["35"], "calls": {"upload": {"code": "quota.exceeded", "message": "m"}}})", 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        simulator->setScenario(c.scenario);
        const ProgramRun result = run({"-f", package, "-m", "api", "-n", "1", "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_THAT(result.standardError,
                    HasSubstr("] [Main] exit code: " + std::to_string(c.exitCode) + "\n"));
        // The package alone remains. Since the folder is shared by the cases, a copy left by one
        // of them would show here.
        EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    }
    // The same in a folder of the run's own.
    std::ofstream(folder + "/packages/36.zip") << "taken";
    // Since 36.zip is taken, the copy is made in an "upload-" folder, which takes a different path
    // through the clean-up and therefore needs its own check.
    simulator->setScenario(R"({"jobIds": ["36"], "uploads": {"failFirst": 5, "failStatus": 500}})");
    EXPECT_EQ(run({"-f", package, "-m", "api", "-n", "1", "-config", loginConfig()}).exitCode, 104);
    EXPECT_TRUE(copyFoldersLeft().empty());
    EXPECT_EQ(sha256Of(package), packageSha);
}

// Exit codes follow the shell's custom: SIGHUP (1) gives 129, SIGINT (2) gives 130 and SIGTERM
// (15) gives 143.
TEST_F(RobustnessTest, ARequestToStopEndsTheUploadRemovesTheCopyAndExitsWith128PlusTheSignal) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        // The answer to the upload is slow, so the run is surely waiting for it with its copy made.
        simulator->setScenario(R"({"jobIds": ["41"], "calls": {"upload": {"delayMs": 2800}}})");
        const std::map<std::string, std::string> environment = runEnvironment();
        // The signal number in the output name keeps the runs apart. With a shared name, the wait
        // below could find the previous run's line and send the signal too early.
        ProgramLaunch launch(program, {"-f", package, "-m", "api", "-config", loginConfig()}, environment,
                             folder + "/signal" + std::to_string(signalNumber));
        const std::string err = folder + "/signal" + std::to_string(signalNumber) + ".err";
        // Waits up to about 10 s for the line that announces the upload, as a signal sent before
        // it would test an earlier stage.
        for (int wait = 0;
             wait < 1000 && ProgramLaunch::readFile(err).find("start upload file") == std::string::npos;
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The copy must be there at this moment, or finding it gone after the signal would prove
        // nothing.
        ASSERT_TRUE(Poco::File(folder + "/packages/41.zip").exists());
        launch.sendSignal(signalNumber);
        const ProgramRun result = launch.wait(std::chrono::seconds(20));
        EXPECT_EQ(result.exitCode, 128 + signalNumber) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr("] [Main] interrupted by SIG"));
        EXPECT_THAT(result.standardError,
                    HasSubstr("exit code: " + std::to_string(128 + signalNumber) + "\n"));
        EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    }
    EXPECT_TRUE(received("submitTask").empty());
    EXPECT_EQ(sha256Of(package), packageSha);
}

// A package that can't be used is found before login, so no job is created for it. A missing file
// gives 102; one that exists but can't serve as a package gives 103.
TEST_F(RobustnessTest, ThePackageIsCheckedBeforeAnyTraffic) {
    struct Case {
        std::string path;
        int exitCode;
    };
    // Files that are no zip archive: empty, and text named .zip.
    std::ofstream(folder + "/empty.zip").flush();
    std::ofstream(folder + "/text.zip") << "not a zip archive, just text\n";
    std::vector<Case> cases{{folder + "/packages/missing.zip", 102},
                            {folder + "/packages", 103},
                            {folder + "/empty.zip", 103},
                            {folder + "/text.zip", 103}};
    // The superuser can read a file even with mode 0, so this case makes sense only for other
    // users.
    if (::geteuid() != 0) {
        std::ofstream(folder + "/unreadable.zip") << "x";
        ::chmod((folder + "/unreadable.zip").c_str(), 0);
        cases.push_back({folder + "/unreadable.zip", 103});
    }
    for (const Case& c : cases) {
        const ProgramRun result = run({"-f", c.path, "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.path << "\n" << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.path));
        // Among these names only text.zip contains "t.zip". The empty file is held to its exit
        // code and path but not to this line.
        if (c.path.find("t.zip") != std::string::npos) {
            EXPECT_THAT(result.standardError,
                        HasSubstr("the scene file is not a zip archive (no zip end record): "));
        }
    }
    EXPECT_EQ(requestsReceived(), 0u);
}

TEST_F(RobustnessTest, OnlyHttpsAddressesAreUsed) {
    // Dropping the first five characters removes "https" and leaves "://" with host and port, so
    // this is the simulator's own address with the plain scheme.
    const std::string plain = "http" + simulator->baseUrl().substr(5);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string config;
        std::string install;
        const char* named;
    };
    std::string plainInstall = installJson();
    // find() gives the first address in the file, which is renderServiceAddress, as the matching
    // case below expects.
    plainInstall.replace(plainInstall.find("https://"), 8, "http://");
    std::string ftpTokenUrl = installJson();
    // The search starts at "accountTokenUrls", which skips the addresses before it and changes the
    // first token address after it.
    ftpTokenUrl.replace(ftpTokenUrl.find("https://", ftpTokenUrl.find("accountTokenUrls")), 8, "ftp://");
    std::string queryTokenUrl = installJson();
    // The path is 20 characters long, so the query is inserted directly behind "token".
    queryTokenUrl.insert(queryTokenUrl.find("/v3/api/oauth2/token") + 20, "?x=1");
    // An empty config or install stands for the valid file, so each case has a single fault. The
    // last field is the text that must name the setting at fault, whether it came from an option,
    // config.json or install.json.
    const Case cases[] = {
        {"-address", {"-address", plain}, "", "", "-address is not an https:// address"},
        {"-address ftp", {"-address", "ftp://127.0.0.1:1"}, "", "", "-address"},
        {"-address bad port",
         {"-address", "https://localhost:99999"},
         "",
         "",
         "-address has a bad port (99999)"},
        {"-address port 0", {"-address", "https://localhost:0"}, "", "", "-address has a bad port (0)"},
        {"-address port -1", {"-address", "https://localhost:-1"}, "", "", "-address has a bad port (-1)"},
        {"-address query", {"-address", simulator->baseUrl() + "?x=1"}, "", "", "-address has a query"},
        {"-address fragment",
         {"-address", simulator->baseUrl() + "#frag"},
         "",
         "",
         "-address has a fragment"},
        {"-address user", {"-address", "https://u:p@localhost"}, "", "", "-address holds user information"},
        {"hostAddress port",
         {},
         "{\"hostAddress\": \"https://localhost:99999\", \"accountEnv\": 0}",
         "",
         "\"hostAddress\" has a bad port (99999)"},
        {"install.json query", {}, "", queryTokenUrl, "\"accountTokenUrls.production\" has a query"},
        {"hostAddress", {}, "{\"hostAddress\": \"" + plain + "\", \"accountEnv\": 0}", "", "\"hostAddress\""},
        {"install.json address", {}, "", plainInstall, "renderServiceAddress"},
        {"install.json token URL", {}, "", ftpTokenUrl, "accountTokenUrls.production"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, so a bad address from the case before can't
        // cause the failure.
        writeConfig(c.config.empty()
                        ? "{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": 0}"
                        : c.config);
        writeInstall(c.install.empty() ? installJson() : c.install);
        std::vector<std::string> arguments{"-f", package, "-config", loginConfig()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 108) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr(c.named));
    }
    EXPECT_EQ(requestsReceived(), 0u);

    // A service that hands out a plain address is refused like a malformed answer.
    writeConfig("{\"hostAddress\": \"" + simulator->baseUrl() + "\", \"accountEnv\": 0}");
    // The last case left a bad token address in install.json; without a valid file the run would
    // end with 108 before it asked the service anything.
    writeInstall(installJson());
    simulator->setScenario("{\"service\": {\"jobBaseUrl\": \"" + plain + "\"}}");
    // The code is 105 and not 108, because the bad address came from the service and not from the
    // user's settings. No job may be requested at it.
    EXPECT_EQ(run({"-f", package, "-config", loginConfig()}).exitCode, 105);
    EXPECT_TRUE(received("createJob").empty());

    // A trailing "/" on the address is dropped.
    simulator->setScenario("{}");
    const ProgramRun slash =
        run({"-f", package, "-address", simulator->baseUrl() + "/", "-config", loginConfig()});
    EXPECT_EQ(slash.exitCode, 100) << slash.standardError;
    // The target begins with exactly one slash. Had the address kept its own, joining it with the
    // path would give "//kvx/" and the prefix would not match.
    EXPECT_EQ(received("serviceToken").back()->getValue<std::string>("target").rfind("/kvx/", 0), 0u);
}

// A log folder that is a file, that others may write into or that belongs to someone else must
// stop the run before it writes there.
TEST_F(RobustnessTest, AWorkingFolderThatIsNotTheUsersEndsWith108AndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(const std::string& logFolder)> prepare;
    };
    std::vector<Case> cases{
        {"log is a plain file", [](const std::string& log) { std::ofstream(log) << "x"; }},
        {"others may write into log",
         [](const std::string& log) {
             Poco::File(log).createDirectories();
             ::chmod(log.c_str(), 0777);
         }},
    };
    // Giving a folder to another owner takes the superuser, so this case is added only then.
    if (::geteuid() == 0)
        cases.push_back({"log belongs to another user", [](const std::string& log) {
                             Poco::File(log).createDirectories();
                             // A failed ASSERT inside a lambda leaves just the lambda; the test is
                             // marked as failed, but the loop goes on.
                             ASSERT_EQ(::chown(log.c_str(), 65534, 65534), 0);
                         }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole temporary folder is removed first, so the log entry of one case can't get in
        // the way of the next.
        Poco::File(folder + "/tmp").remove(true);
        Poco::File(workingFolder()).createDirectories();
        c.prepare(workingFolder() + "/log");
        // Asking only for help is held to the same rule: even -h ends with 108 when the folder
        // can't be used.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"-h"},
              std::vector<std::string>{"-f", package, "-config", loginConfig()}}) {
            const ProgramRun result = run(arguments);
            EXPECT_EQ(result.exitCode, 108) << result.standardError;
            EXPECT_THAT(result.standardError,
                        HasSubstr("can't set up the working folder " + workingFolder()));
            EXPECT_THAT(result.standardError, HasSubstr("TMPDIR"));
        }
    }
    EXPECT_EQ(requestsReceived(), 0u);
}

// Exact modes are compared, so a file or folder that depended on the user's umask for its privacy
// would fail here.
TEST_F(RobustnessTest, WhatTheRunCreatesIsPrivateToItsUser) {
    ASSERT_EQ(run({"-f", package, "-m", "api", "-config", loginConfig()}).exitCode, 100);
    struct stat status {};
    for (const std::string& created : {workingFolder(), workingFolder() + "/log"}) {
        ASSERT_EQ(::stat(created.c_str(), &status), 0);
        // The mask drops the file type from st_mode and keeps the permission bits: 0700 means full
        // access for the owner and none for others.
        EXPECT_EQ(status.st_mode & 0777, 0700u) << created;
    }
    // Exactly one log must exist, or the first entry below might not belong to this run.
    ASSERT_EQ(logFiles().size(), 1u);
    ASSERT_EQ(::stat(logFiles()[0].c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(RobustnessTest, ALogFileNameThatIsTakenIsNeverWrittenInto) {
    // A run counter that starts again (as one kept only while a process holds it does) gives a run
    // the number of an earlier one; files of that name for the coming seconds must stay as they are.
    ::shm_unlink("/__UNIQUE_LOG_ID__");
    // The run is given folders that already exist. Their modes are set explicitly below, because
    // those given at creation depend on the umask, and a log folder that others may write into
    // would end the run with 108.
    Poco::File(workingFolder() + "/log").createDirectories();
    ::chmod(workingFolder().c_str(), 0700);
    ::chmod((workingFolder() + "/log").c_str(), 0700);
    std::vector<std::string> taken;
    const Poco::LocalDateTime now;
    // The second in which the run will name its log isn't known beforehand, so the names of ten
    // seconds are taken, from now to now + 9 s. A start later than that would miss them.
    for (int second = 0; second < 10; ++second) {
        const Poco::LocalDateTime time = now + Poco::Timespan(second, 0);
        taken.push_back(workingFolder() + "/log/kestrova_" +
                        Poco::DateTimeFormatter::format(time, "%Y_%m_%d_%H_%M_%S") + "_0.log");
        std::ofstream(taken.back()) << "an earlier run\n";
    }
    const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 100) << result.standardError;
    for (const std::string& file : taken)
        EXPECT_EQ(ProgramLaunch::readFile(file), "an earlier run\n") << file;
    // Ten earlier files and one new one make 11: the run found another name and didn't go without
    // a log.
    EXPECT_EQ(logFiles().size(), taken.size() + 1);
}

// Two runs under a limit: in the first the package's copy is too large for it, in the second only
// the log is. The first has to fail cleanly, the second has to finish its work.
TEST_F(RobustnessTest, AFullDiskEndsInOrder) {
    // The copy can't be written: 103 and nothing left behind, nothing uploaded.
    // Neither beside the package nor in the working folder: both places are named.
    const ProgramRun copy = runWithFileSizeLimit(100, {"-f", package, "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(copy.exitCode, 103) << copy.standardError;
    EXPECT_THAT(copy.standardError,
                HasSubstr("] [Main] can't copy " + package + " to " + folder + "/packages/"));
    EXPECT_THAT(copy.standardError,
                HasSubstr(".zip (File too large), nor to " + workingFolder() + "/upload-"));
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    EXPECT_TRUE(copyFoldersLeft().empty());
    EXPECT_TRUE(received("upload").empty());

    // The log file fills up and its writes fail: the run still uploads and submits (a package named
    // like the job needs no copy). Standard error is a file under the same limit here, so what the
    // run says about it can't be read back.
    simulator->setScenario(R"({"jobIds": ["3001"]})");
    const std::string named = folder + "/packages/3001.zip";
    Poco::File(package).renameTo(named);
    // The first run had a limit of 100 KiB, so its log may be larger than 1 KiB. Noting the
    // existing logs keeps it out of the size check below.
    const std::vector<std::string> earlierLogs = logFiles();
    const ProgramRun log = runWithFileSizeLimit(1, {"-f", named, "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(log.exitCode, 100) << log.standardError;
    // The upload and the submission went through, although the log could take no more.
    EXPECT_EQ(received("submitTask").size(), 1u);
    for (const std::string& file : logFiles()) {
        if (std::find(earlierLogs.begin(), earlierLogs.end(), file) == earlierLogs.end()) {
            // A limit of 1 KiB allows at most 1024 bytes, which shows that the new log really was
            // held to it.
            EXPECT_LE(Poco::File(file).getSize(), 1024u);
        }
    }
}

TEST_F(RobustnessTest, APathNotValidInTheLocalesEncodingIsOpenedAsGiven) {
    // The byte 0xE9 is a Latin-1 letter. In UTF-8 it would open a sequence of three bytes, but a
    // slash follows it, so the path is not valid UTF-8.
    const std::string latin1Folder = folder + "/caf\xE9";
    Poco::File(latin1Folder).createDirectories();
    const std::string path = latin1Folder + "/57.zip";
    Poco::File(package).copyTo(path);
    // Both upload modes have to open the file by the same bytes; a path converted to text and back
    // on the way would no longer be found.
    for (const char* mode : {"api", "oss"}) {
        const ProgramRun result = run({"-f", path, "-m", mode, "-n", "1", "-config", loginConfig()});
        EXPECT_EQ(result.exitCode, 100) << mode << "\n" << result.standardError;
    }
    EXPECT_EQ(uploadedSha(), packageSha);
    EXPECT_THAT(allLogs(), HasSubstr(twoCameras));
}

TEST_F(RobustnessTest, NothingIsDroppedSilently) {
    // -config that is no UTF-8 text ends the run before anything is sent, naming the byte.
    const ProgramRun badConfig = run({"-f", package, "-config", "projectname=\xe9t\xe9"});
    EXPECT_EQ(badConfig.exitCode, 108);
    EXPECT_THAT(
        badConfig.standardError,
        HasSubstr("the value of -config is not valid text in the console's encoding: byte 13 (0xE9) starts "
                  "no character; nothing is sent"));
    EXPECT_EQ(requestsReceived(), 0u);

    // config.json without "accountEnv" keeps its "hostAddress" and says what was missing.
    writeConfig(R"({"hostAddress": ")" + simulator->baseUrl() + R"("})");
    writeInstall(installJson("https://127.0.0.1:1"));  // the installed address leads nowhere
    // The installed address has no service behind it, so success is possible only if the run took
    // "hostAddress" from config.json although that file is incomplete.
    const ProgramRun result = run({"-f", package, "-config", loginConfig()});
    EXPECT_EQ(result.exitCode, 100) << result.standardError;
    EXPECT_THAT(result.standardError, HasSubstr("message= no \"accountEnv\"; using 0 (production)"));
    EXPECT_THAT(result.standardError, Not(HasSubstr("can't open")));
}

// Camera data that can't be read costs only the cameras: the run still uploads and submits, and
// says what it left out.
TEST_F(RobustnessTest, ADamagedTaskGivesNoCameras) {
    std::string cut = twoCameraTask();
    // Without its last five bytes the task ends in the middle of its data.
    cut.resize(cut.size() - 5);
    std::string hugeCount = twoCameraTask();
    // Overwrites the ninth byte with 0x7F, the largest value a signed byte can hold, so the count
    // it belongs to promises far more than the data has.
    hugeCount[8] = '\x7F';
    // The third form is the valid task followed by 8 << 20 = 8388608 zero bytes, or 8 MiB, so here
    // the size is wrong and not the content.
    for (const std::string& task : {cut, hugeCount, twoCameraTask() + std::string(8u << 20, '\0')}) {
        Poco::File(package).remove();
        makePackage(package, task);
        const ProgramRun result = run({"-f", package, "-m", "api", "-config", loginConfig()});
        ASSERT_EQ(result.exitCode, 100) << result.standardError;
        EXPECT_THAT(result.standardError, HasSubstr("] [Main] can't read cameras from CRTask\n"));
        // Runs add up in the simulator's record, so the last submission is the one this pass made.
        const Record submitted = taskBody(received("submitTask").back());
        // The field has to be absent and not empty, and the version beside it is then "0".
        EXPECT_FALSE(submitted->has("cameras"));
        EXPECT_EQ(submitted->getValue<std::string>("camera_ver"), "0");
    }
}

// The bar needs a real terminal, so the program writes to a pseudo-terminal whose other end the
// test reads. The recorded characters are then searched for log lines that would land on top of an
// unfinished bar.
TEST_F(RobustnessTest, TheProgressBarEndsItsLineBeforeAnyOtherOutput) {
    // O_NOCTTY keeps this terminal from becoming the test process's controlling one. The grant and
    // unlock steps that follow must come before the other end can be opened.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname() returns a buffer that a later call may overwrite, so the name is copied at once.
    const std::string terminal = ::ptsname(master);
    // A new pseudo-terminal reports a size of 0 by 0, so it is given a real one before the program
    // starts.
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    ::ioctl(master, TIOCSWINSZ, &size);
    // Held open here too, so the reader below ends (EIO) only once this side and the program's close.
    const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Read the terminal on a thread of its own, so the program never blocks on a full terminal.
    std::string screen;
    // The thread fills screen through a reference without a lock, so the test must not look at
    // screen before join().
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, got);
    });
    simulator->setScenario(R"({"calls": {"progress": [{"status": 500}, {"status": 500}]}})");
    ProgramLaunch launch(program, {"-f", package, "-m", "api", "-config", loginConfig()}, runEnvironment(),
                         folder + "/terminal", terminal);
    const ProgramRun result = launch.wait();
    ::close(slave);
    // This has to come after the slave is closed, or the reader would wait for ever. It also has
    // to come before the master is closed, as the reader still reads from it.
    reader.join();
    ::close(master);
    EXPECT_EQ(result.exitCode, 100) << screen;
    // A bar drawn in place ends in "\r"; a log line right after it would overwrite it. A line that
    // comes while the bar is unfinished goes after the bar's line was blanked ("\r" spaces "\r").
    EXPECT_THAT(screen, HasSubstr("%"));
    EXPECT_THAT(screen, HasSubstr(" KiB of "));
    // Looks for log lines that start right after a carriage return. By default the terminal turns
    // "\n" into "\r\n", so a line that begins on a fresh line has "\n" before its bracket and
    // isn't matched.
    for (std::size_t at = screen.find("\r["); at != std::string::npos; at = screen.find("\r[", at + 1)) {
        const std::size_t lineStart = screen.find_last_of("\r\n", at - 1);
        // The text between the previous line start and this "\r" is what the log line overwrites.
        // In "\r" + three spaces + "\r[" it is three spaces, which passes; in "\r42.0%\r[" it is
        // "42.0%", which fails. Empty text fails too, as it means that nothing was blanked.
        const std::string before = screen.substr(lineStart + 1, at - lineStart - 1);
        EXPECT_TRUE(lineStart != std::string::npos && !before.empty() &&
                    before.find_first_not_of(' ') == std::string::npos)
            << "a log line overwrites \"" << before << "\"";
    }
    EXPECT_THAT(screen, HasSubstr("100.0%"));
    EXPECT_THAT(screen, HasSubstr("] [Main] exit code: 100"));
}

}  // namespace
