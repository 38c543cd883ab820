// End-to-end tests of the Windows programs under wine, driven from Linux: vantorel.exe against the
// Linux service simulator in both upload modes, the help in the console's code page 936, a package
// path outside the ANSI code page, Ctrl-C, vrktool.exe on a scene file written here, and the
// Windows unit tests that need a console or code page 936.
//
// scripts/windows runs this program after the Windows build with
//   VANTOREL_WINDOWS_BIN  the Windows build's bin folder (vantorel.exe, vrktool.exe, libvrk.dll and
//                         the test programs)
//   WINEPREFIX            the wine prefix they run in
// Without them every test is skipped and says so.
//
// Under wine the working folder is the prefix's temporary folder (wine takes TEMP from its registry,
// not from the environment), shared by the runs of this program: each test tells its own log files
// by the names that were not there before its run.

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "app/HelpText.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/format/SceneGenerator.h"
#include "vrk/format/FCRSceneSerializer.h"

namespace {

using ::testing::HasSubstr;

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The Windows form of a path of this machine: wine's drive Z: is the root folder.
std::string windowsPath(const std::string& path) {
    std::string converted = "Z:" + path;
    for (char& character : converted)
        if (character == '/') character = '\\';
    return converted;
}

// The wine program, looked up in PATH (ProgramLaunch starts a file, it does not search).
std::string winePath() {
    const std::string path = environmentValue("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string candidate = path.substr(start, end - start) + "/wine";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// What a terminal shows of `text`: the text without its escape sequences (wine's console moves the
// cursor and sets colours with them) and without carriage returns.
std::string shownText(const std::string& text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
            at += 2;
            while (at < text.size() && !(text[at] >= '@' && text[at] <= '~')) ++at;  // to the final byte
        } else if (text[at] == '\x1b' && at + 1 < text.size() && text[at + 1] == ']') {
            while (at < text.size() && text[at] != '\x07') ++at;  // an operating-system command
        } else if (text[at] != '\r') {
            shown += text[at];
        }
    }
    return shown;
}

// `text` (UTF-8) in GBK, by the C library's own converter: a rendering made without the program.
std::string gbkOf(const std::string& text) {
    iconv_t converter = ::iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-8 to GBK converter");
    std::string input = text;
    std::string output(text.size() * 2 + 16, '\0');
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0)
        throw std::runtime_error("not convertible to GBK");
    output.resize(output.size() - outLeft);
    return output;
}

// A terminal for a child's standard error (and standard output, when asked), so that wine gives the
// child a console. What the console draws is read on a thread of its own (so the child never
// blocks), bounded by a stop flag, and kept: wine draws a console's text in the terminal's encoding
// (UTF-8 here), so what a console window would show can be read back.
class Terminal {
  public:
    explicit Terminal(unsigned short columns = 100) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no terminal");
        path_ = ::ptsname(master_);
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 30;
        ::ioctl(master_, TIOCSWINSZ, &size);
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                pollfd ready{master_, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0) continue;
                const ssize_t got = ::read(master_, buffer, sizeof buffer);
                if (got <= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                std::lock_guard<std::mutex> lock(shownMutex_);
                shown_.append(buffer, static_cast<std::size_t>(got));
            }
        });
    }
    ~Terminal() {
        stop_ = true;
        reader_.join();
        ::close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    const std::string& path() const { return path_; }

    // What the terminal was sent so far, escape sequences and all.
    std::string shown() const {
        std::lock_guard<std::mutex> lock(shownMutex_);
        return shown_;
    }

    // What the terminal shows (shownText) once it shows `text`, or after 5 s.
    std::string shownOnceItHas(const std::string& text) const {
        for (int poll = 0; poll < 250 && shownText(shown()).find(text) == std::string::npos; ++poll)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return shownText(shown());
    }

  private:
    int master_ = -1;
    std::string path_;
    mutable std::mutex shownMutex_;
    std::string shown_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// wine takes the Unix side's encoding (arguments, file names) from the locale the C library sets up,
// and its Windows code pages from the locale's name. A locale that is not installed would leave the
// Unix side in ASCII, so zh_CN.UTF-8 is compiled into a folder of the test's own when missing
// (localedef, from Debian's locale sources) and handed to wine with LOCPATH.
class ChineseLocale {
  public:
    static const ChineseLocale& get() {
        static const ChineseLocale instance;
        return instance;
    }
    // Empty when the locale is installed; else the LOCPATH folder that holds it (or the reason in
    // `failure`).
    std::string localePath;
    std::string failure;

  private:
    ChineseLocale() {
        if (locale_t installed = ::newlocale(LC_ALL_MASK, "zh_CN.UTF-8", nullptr)) {
            ::freelocale(installed);
            return;
        }
        char pattern[] = "/tmp/vantorel-locale-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            failure = "no folder for the zh_CN.UTF-8 locale";
            return;
        }
        folder_ = pattern;
        ProgramLaunch localedef("/usr/bin/localedef",
                                {"-i", "zh_CN", "-f", "UTF-8", folder_ + "/zh_CN.UTF-8"}, {},
                                folder_ + "/localedef");
        const ProgramRun result = localedef.wait(std::chrono::seconds(60));
        if (!Poco::File(folder_ + "/zh_CN.UTF-8").exists())
            failure =
                "zh_CN.UTF-8 is not installed and localedef cannot make it (Debian package \"locales\"): " +
                result.standardError;
        else
            localePath = folder_;
    }
    ~ChineseLocale() {
        if (!folder_.empty()) Poco::File(folder_).remove(true);
    }
    std::string folder_;
};

class WindowsEndToEndTest : public EndToEndTest {
  protected:
    void SetUp() override {
        windowsBin = environmentValue("VANTOREL_WINDOWS_BIN");
        wine = winePath();
        if (windowsBin.empty() || environmentValue("WINEPREFIX").empty() || wine.empty())
            GTEST_SKIP()
                << "needs VANTOREL_WINDOWS_BIN (the Windows build's bin folder), WINEPREFIX and wine in "
                   "PATH; scripts/windows runs these tests";
        EndToEndTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : {"vantorel.exe", "libvrk.dll"})
            Poco::File(windowsBin + "/" + file).copyTo(folder + "/bin/" + file);
        ASSERT_TRUE(Poco::File(wineLogFolder()).exists() || Poco::File(wineTempFolder()).exists())
            << "no temporary folder in the wine prefix: " << wineTempFolder();
    }

    // The prefix's temporary folder (C:\users\<user>\Temp), the parent of the working folder.
    static std::string wineTempFolder() {
        std::string user = environmentValue("USER");
        if (user.empty()) {
            const passwd* entry = ::getpwuid(::geteuid());
            user = entry != nullptr ? entry->pw_name : "";
        }
        return environmentValue("WINEPREFIX") + "/drive_c/users/" + user + "/Temp";
    }
    static std::string wineLogFolder() { return wineTempFolder() + "/CloudRender/log"; }

    static std::set<std::string> wineLogFiles() {
        std::set<std::string> names;
        if (!Poco::File(wineLogFolder()).exists()) return names;
        for (Poco::DirectoryIterator it(wineLogFolder()), end; it != end; ++it)
            names.insert(it.path().toString());
        return names;
    }

    // Runs a Windows program of the build (or the copy of vantorel.exe beside this test's settings)
    // under wine, in the given locale; standard error goes to `terminal` when one is given, and so
    // does standard output with `outputToTerminal`.
    ProgramRun runWindowsProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& locale = "C.UTF-8", const Terminal* terminal = nullptr,
                                 bool outputToTerminal = false) {
        std::vector<std::string> wineArguments{windowsPath(program)};
        wineArguments.insert(wineArguments.end(), arguments.begin(), arguments.end());
        ProgramLaunch launch(wine, wineArguments, wineEnvironment(locale),
                             folder + "/wine" + std::to_string(++runCount),
                             terminal != nullptr ? terminal->path() : "", outputToTerminal);
        return launch.wait(std::chrono::seconds(120));
    }

    // Runs `program` under wine's command interpreter with TEMP and TMP set to `temporaryFolder`
    // first: wine sets a program's temporary folder from its registry, but a child of cmd gets the
    // environment cmd hands it.
    ProgramRun runWithTemporaryFolder(const std::string& program, const std::vector<std::string>& arguments,
                                      const std::string& temporaryFolder) {
        std::string command =
            "set TEMP=" + temporaryFolder + "&& set TMP=" + temporaryFolder + "&& " + windowsPath(program);
        for (const std::string& argument : arguments) command += " " + argument;
        ProgramLaunch launch(wine, {"cmd", "/c", command}, wineEnvironment("C.UTF-8"),
                             folder + "/wine" + std::to_string(++runCount));
        return launch.wait(std::chrono::seconds(120));
    }

    // vantorel.exe with the settings of this test; the log files the run wrote are in `logs`.
    ProgramRun runVantorel(const std::vector<std::string>& arguments, const std::string& locale = "C.UTF-8",
                           const Terminal* terminal = nullptr, bool outputToTerminal = false) {
        const std::set<std::string> before = wineLogFiles();
        ProgramRun result =
            runWindowsProgram(folder + "/bin/vantorel.exe", arguments, locale, terminal, outputToTerminal);
        logs.clear();
        for (const std::string& file : wineLogFiles())
            if (before.count(file) == 0) logs += ProgramLaunch::readFile(file);
        return result;
    }

    std::map<std::string, std::string> wineEnvironment(const std::string& locale) const {
        // wine takes its ANSI, OEM and console code pages from the locale (zh_CN: 936).
        std::map<std::string, std::string> environment{{"LC_ALL", locale},
                                                       {"WINEDEBUG", "-all"},
                                                       {"WINEDLLOVERRIDES", "mscoree,mshtml="},
                                                       {"SSL_CERT_FILE", windowsPath(simulator->caFile())}};
        if (locale == chinese && !ChineseLocale::get().localePath.empty())
            environment["LOCPATH"] = ChineseLocale::get().localePath;
        return environment;
    }

    static constexpr const char* chinese = "zh_CN.UTF-8";

    // Skips the test when the Chinese locale cannot be had.
    bool chineseLocaleMissing() const { return !ChineseLocale::get().failure.empty(); }

    // Checks one upload of `packagePath` (this test's package) and its render task.
    void expectUploaded(const ProgramRun& result, const std::string& call, const std::string& packagePath) {
        EXPECT_EQ(result.exitCode, 100) << result.standardError << logs;
        const auto uploads = received(call);
        ASSERT_EQ(uploads.size(), 1u) << logs;
        const Record body = uploads[0]->getObject("body");
        EXPECT_EQ((call == "bucket" ? body->getObject("file") : body)->getValue<std::string>("sha256"),
                  sha256Of(packagePath));
        const auto submits = received("submitTask");
        ASSERT_EQ(submits.size(), 1u);
        EXPECT_EQ(taskBody(submits[0])->getValue<std::string>("cameras"), twoCameras);
        EXPECT_EQ(taskBody(submits[0])->getValue<std::string>("camera_ver"), "2");
        EXPECT_THAT(logs, HasSubstr("] [Main] exit code: 100"));
        expectNoSecret(logs + result.standardError);
    }

    std::string windowsBin;
    std::string wine;
    std::string logs;
};

TEST_F(WindowsEndToEndTest, ApiModeUploadsThePackageAndSubmitsTheTask) {
    simulator->setScenario(
        R"({"account": {"username": "tester", "password": "pass word 1"}, "jobIds": ["0042"]})");
    const ProgramRun result =
        runVantorel({"-f", windowsPath(package), "-m", "api", "-config", loginConfig()});
    expectUploaded(result, "upload", package);
    EXPECT_EQ(received("upload").at(0)->getValue<std::string>("target"), "/upload?name=0042.zip");
    EXPECT_TRUE(received("bucket").empty());
    EXPECT_TRUE(reportsOfWholeTransfers(received("progress"), 1));
    EXPECT_THAT(logs, HasSubstr("] [Main] success to copy the scene file to " + windowsPath(folder) +
                                "\\packages\\0042.zip"));
    EXPECT_THAT(result.standardOutput, HasSubstr("Vantorel Version: 1.0 "));
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    EXPECT_EQ(sha256Of(package), packageSha);
}

// The file service has 3 s to answer after the last byte: an answer 1.8 s late is in time, and the
// package goes once.
TEST_F(WindowsEndToEndTest, AnApiUploadAnsweredWithinTheTimeOutPassesAtOnce) {
    simulator->setScenario(R"({"calls": {"upload": {"delayMs": 1800}}})");
    const ProgramRun result =
        runVantorel({"-f", windowsPath(package), "-m", "api", "-config", loginConfig()});
    expectUploaded(result, "upload", package);
}

TEST_F(WindowsEndToEndTest, ObjectStorageModeUploadsThePackageAndSubmitsTheTask) {
    const ProgramRun result =
        runVantorel({"-f", windowsPath(package), "-m", "oss", "-config", loginConfig()});
    expectUploaded(result, "bucket", package);
    EXPECT_TRUE(received("upload").empty());
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
}

// What programs that start the uploader use works on Windows too: settings from a file, events on
// standard output (CR LF line ends there), the rate limit, and the package check before any request.
TEST_F(WindowsEndToEndTest, TheCallersOptionsWorkAsOnLinux) {
    const std::string settings = folder + "/settings.txt";
    writeFile(settings, loginConfig() + "\r\n");
    const ProgramRun result = runVantorel({"-f", windowsPath(package), "-m", "api", "-config",
                                           "@" + windowsPath(settings), "-events", "-", "-limit-rate", "4M"});
    expectUploaded(result, "upload", package);
    EXPECT_THAT(logs, HasSubstr("the settings are taken from -config @FILE"));
    EXPECT_THAT(logs, HasSubstr("the upload is limited to 4194304 bytes per second"));
    EXPECT_THAT(logs, HasSubstr("the scene file was checked: 2 entries"));
    std::istringstream lines(result.standardOutput);
    std::vector<std::string> kinds;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const Record event = Poco::JSON::Parser().parse(line).extract<Record>();
        EXPECT_EQ(event->getValue<int>("version"), 1);
        kinds.push_back(event->getValue<std::string>("event"));
    }
    ASSERT_FALSE(kinds.empty()) << result.standardOutput;
    EXPECT_EQ(kinds.front(), "start");
    EXPECT_EQ(kinds.back(), "end");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "uploaded"), kinds.end());

    // A byte flipped in an entry's data: 103 before any request.
    const std::size_t before = requestsReceived();
    std::string bytes = ProgramLaunch::readFile(package);
    // The middle of the package is inside scene.bin's deflated data.
    bytes[bytes.size() / 2] ^= 0x01;
    const std::string damaged = folder + "/packages/damaged.zip";
    writeFile(damaged, bytes);
    const ProgramRun refused = runVantorel({"-f", windowsPath(damaged), "-m", "api", "-config", loginConfig()});
    EXPECT_EQ(refused.exitCode, 103) << logs;
    EXPECT_THAT(logs, HasSubstr("is damaged; nothing is sent"));
    EXPECT_EQ(requestsReceived(), before);
}

// The help is printed in the console's code page: GBK under a Chinese locale, where the console
// (standard error on a terminal) has code page 936; the version line and the help go to standard
// output, here a file, byte for byte as a Windows console program writes them (CR LF line ends).
TEST_F(WindowsEndToEndTest, HelpIsPrintedInTheConsolesCodePage936) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    Terminal terminal;
    const ProgramRun result = runVantorel({"-h"}, chinese, &terminal);
    EXPECT_EQ(result.exitCode, 108) << "no package: the run goes on after the help and ends";
    std::string expected;
    for (const std::string& line : vantorel::helpLines()) expected += gbkOf(line) + "\r\n";
    const std::size_t versionEnd = result.standardOutput.find("\r\n");
    ASSERT_NE(versionEnd, std::string::npos) << result.standardOutput;
    EXPECT_EQ(result.standardOutput.substr(0, versionEnd).rfind("Vantorel Version: 1.0 ", 0), 0u);
    EXPECT_EQ(result.standardOutput.substr(versionEnd + 2), expected);
    EXPECT_THAT(logs, HasSubstr("tovrin export file not exists:"));
}

// A console whose code page has no Chinese (wine's default locale: 437) gets the help unchanged, as
// UTF-8, rather than question marks; so does output without any console.
TEST_F(WindowsEndToEndTest, HelpTheConsoleCannotShowStaysUtf8) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    std::string expected;
    for (const std::string& line : vantorel::helpLines()) expected += line + "\r\n";
    {
        Terminal terminal;
        const ProgramRun onConsole = runVantorel({"-h"}, "C.UTF-8", &terminal);
        EXPECT_EQ(onConsole.standardOutput.substr(onConsole.standardOutput.find("\r\n") + 2), expected);
    }
    const ProgramRun noConsole = runVantorel({"-h"}, chinese);
    EXPECT_EQ(noConsole.standardOutput.substr(noConsole.standardOutput.find("\r\n") + 2), expected);
}

// A package in a folder whose name no Western code page holds, with a Chinese project name: the
// command line's UTF-16 text reaches the program whole, in the default code page (1252) as in 936.
TEST_F(WindowsEndToEndTest, APackagePathOutsideTheAnsiCodePageUploads) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    const std::string chineseFolder = folder + "/packages/项目 文件";
    Poco::File(chineseFolder).createDirectories();
    const std::string chinesePackage = chineseFolder + "/场景.zip";
    Poco::File(package).copyTo(chinesePackage);
    const std::string projectName = "中文项目 Ω";
    for (const char* locale : {"C.UTF-8", chinese}) {
        SCOPED_TRACE(locale);
        journalStart = simulator->journal().size();
        simulator->setScenario(R"({"jobIds": ["77"]})");
        const ProgramRun result = runVantorel({"-f", windowsPath(chinesePackage), "-m", "api", "-config",
                                               loginConfig(";projectname=" + projectName)},
                                              locale);
        expectUploaded(result, "upload", chinesePackage);
        EXPECT_EQ(taskBody(received("submitTask").at(0))->getValue<std::string>("projectname"), projectName);
        std::vector<std::string> left;
        Poco::File(chineseFolder).list(left);
        EXPECT_EQ(left, std::vector<std::string>{"场景.zip"}) << "the copy 77.zip is removed";
    }
}

// On a console in code page 936 the help and the log lines show as they were written: they reach the
// console a whole line at a time as UTF-16 (written byte by byte through the C runtime, GBK text came
// out garbled), and a name no code page holds shows too. The terminal is wide enough that no line
// wraps.
TEST_F(WindowsEndToEndTest, AConsoleInCodePage936ShowsTheHelpAndTheLogLinesAsWritten) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    const std::string missingPackage =
        folder + "/packages/\xED\x95\x9C \xE6\x96\x87\xE4\xBB\xB6.zip";  // 한 文件.zip
    Terminal terminal(400);
    const ProgramRun result =
        runVantorel({"-h", "-f", windowsPath(missingPackage)}, chinese, &terminal, true);
    EXPECT_EQ(result.exitCode, 102);
    const std::string missingLine =
        "] [Main] the scene file does not exist: " + windowsPath(missingPackage) + "\n";
    const std::string shown = terminal.shownOnceItHas(missingLine);
    for (const std::string& line : vantorel::helpLines()) EXPECT_THAT(shown, HasSubstr(line + "\n"));
    EXPECT_THAT(shown, HasSubstr(missingLine));
    EXPECT_THAT(withoutCarriageReturns(logs), HasSubstr(missingLine)) << "the log file is UTF-8";
}

// A working folder that cannot be made names the folder, what is in its way and the settings that
// move it; a temporary folder that is missing is made, as on Linux.
TEST_F(WindowsEndToEndTest, AWorkingFolderThatCannotBeMadeIsNamedWithTheSettingThatMovesIt) {
    const struct {
        std::string temporaryFolder;
        std::string file;
    } cases[] = {
        {folder + "/blocker/tmp", folder + "/blocker"},
        {folder + "/temporary", folder + "/temporary/CloudRender"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Poco::File(Poco::Path(c.file).parent()).createDirectories();
        writeFile(c.file, "x");
        const ProgramRun result =
            runWithTemporaryFolder(folder + "/bin/vantorel.exe", {"-h"}, windowsPath(c.temporaryFolder));
        EXPECT_EQ(result.exitCode, 108);
        EXPECT_EQ(
            result.standardError,
            "can't set up the working folder " + windowsPath(c.temporaryFolder) +
                "\\CloudRender\\: " + windowsPath(c.file) +
                " is a file, not a folder\r\nThe working folder is CloudRender in the temporary folder " +
                windowsPath(c.temporaryFolder) +
                "\\ (from TMP); set TEMP and TMP to a folder of your own to move it.\r\n");
    }
    const std::string missing = folder + "/missing/tmp";
    const ProgramRun made =
        runWithTemporaryFolder(folder + "/bin/vantorel.exe", {"-h"}, windowsPath(missing));
    EXPECT_EQ(made.exitCode, 108) << made.standardError;
    EXPECT_THAT(made.standardError, HasSubstr("tovrin export file not exists:" + windowsPath(missing) +
                                              "\\CloudRender\\CRFiles.zip"));
    EXPECT_TRUE(Poco::File(missing + "/CloudRender/log").isDirectory());
}

// Ctrl-C (SIGINT to wine, which a console program gets as CTRL_C_EVENT) stops the upload, removes
// the copy and ends the run with 130.
TEST_F(WindowsEndToEndTest, CtrlCStopsTheUploadRemovesTheCopyAndExitsWith130) {
    simulator->setScenario(R"({"jobIds": ["41"], "calls": {"upload": {"delayMs": 4000}}})");
    Terminal terminal;
    const std::set<std::string> before = wineLogFiles();
    std::vector<std::string> arguments{windowsPath(folder + "/bin/vantorel.exe"),
                                       "-f",
                                       windowsPath(package),
                                       "-m",
                                       "api",
                                       "-config",
                                       loginConfig()};
    ProgramLaunch launch(wine, arguments, wineEnvironment("C.UTF-8"), folder + "/ctrl-c", terminal.path());
    for (int wait = 0; wait < 3000 && !Poco::File(folder + "/packages/41.zip").exists(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Poco::File(folder + "/packages/41.zip").exists());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the upload's wait for its answer
    launch.sendSignal(SIGINT);
    const ProgramRun result = launch.wait(std::chrono::seconds(30));
    std::string log;
    for (const std::string& file : wineLogFiles())
        if (before.count(file) == 0) log += ProgramLaunch::readFile(file);
    EXPECT_EQ(result.exitCode, 130) << log;
    // The interruption says so in one line; the upload it broke off says nothing.
    const std::string lines = withoutCarriageReturns(log);
    const std::string afterUploadBegan =
        lines.substr(std::min(lines.find("start upload file"), lines.size()));
    EXPECT_THAT(afterUploadBegan,
                HasSubstr("] [Main] interrupted by SIGINT, the upload was stopped. exit code: 130\n"));
    EXPECT_EQ(std::count(afterUploadBegan.begin(), afterUploadBegan.end(), '\n'), 2) << afterUploadBegan;
    EXPECT_EQ(filesInPackageFolder(), std::vector<std::string>{"scene.zip"});
    EXPECT_TRUE(received("submitTask").empty());
    EXPECT_EQ(sha256Of(package), packageSha);
}

// A scene file written here reads the same on Windows: vrktool.exe's dump is the Linux dump apart
// from the line ends, and its rewrite gives the same bytes.
TEST_F(WindowsEndToEndTest, VrktoolOnWindowsReadsAndWritesSceneFilesAsOnLinux) {
    const std::string scene = folder + "/scene.vrk";
    {
        ::testing::internal::CaptureStdout();  // the scene writer's material lines
        const bool written =
            vrk::FCRSceneSerializer(vrk::testing::SceneGenerator(77).scene(6)).serialize(scene);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written);
    }
    ProgramLaunch linuxDump(VRKTOOL_PROGRAM, {"dump", scene}, {}, folder + "/linux-dump");
    const ProgramRun onLinux = linuxDump.wait();
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.standardError;
    ASSERT_GT(onLinux.standardOutput.size(), 1000u);

    const ProgramRun onWindows = runWindowsProgram(windowsBin + "/vrktool.exe", {"dump", windowsPath(scene)});
    ASSERT_EQ(onWindows.exitCode, 0) << onWindows.standardError;
    EXPECT_NE(onWindows.standardOutput, onLinux.standardOutput) << "Windows line ends";
    EXPECT_EQ(withoutCarriageReturns(onWindows.standardOutput), onLinux.standardOutput);

    const ProgramRun rewrite = runWindowsProgram(
        windowsBin + "/vrktool.exe", {"rewrite", windowsPath(scene), windowsPath(folder + "/again.vrk")});
    ASSERT_EQ(rewrite.exitCode, 0) << rewrite.standardError;
    EXPECT_EQ(ProgramLaunch::readFile(folder + "/again.vrk"), ProgramLaunch::readFile(scene));
}

// Names the ANSI code page cannot hold (a Chinese folder, a Korean file name) open, are written and
// show in messages as given: in code page 1252 as in 936, which has no Hangul. Messages are UTF-8 in
// a file and show on a console.
TEST_F(WindowsEndToEndTest, VrktoolOpensWritesAndNamesFilesOutsideTheAnsiCodePage) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    const std::string named = folder + "/\xE5\x9C\xBA\xE6\x99\xAF \xE7\x9B\xAE\xE5\xBD\x95";  // 场景 目录
    Poco::File(named).createDirectories();
    const std::string scene = named + "/\xEB\xAA\xA8\xEB\x8D\xB8.zcrm";            // 모델.zcrm
    const std::string output = named + "/\xEC\xB6\x9C\xEB\xA0\xA5 \xCE\xA9.zcrm";  // 출력 Ω.zcrm
    const std::string missing = named + "/\xEC\x97\x86\xEC\x9D\x8C.zcrm";          // 없음.zcrm
    {
        ::testing::internal::CaptureStdout();  // the scene writer's material lines
        const bool written =
            vrk::FCRSceneSerializer(vrk::testing::SceneGenerator(78).scene(6)).serialize(scene);
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(written);
    }
    ProgramLaunch linuxDump(VRKTOOL_PROGRAM, {"dump", scene}, {}, folder + "/linux-dump");
    const ProgramRun onLinux = linuxDump.wait();
    ASSERT_EQ(onLinux.exitCode, 0) << onLinux.standardError;
    const std::string vrktool = windowsBin + "/vrktool.exe";
    for (const char* locale : {"C.UTF-8", chinese}) {
        SCOPED_TRACE(locale);
        const ProgramRun dump = runWindowsProgram(vrktool, {"dump", windowsPath(scene)}, locale);
        EXPECT_EQ(dump.exitCode, 0) << dump.standardError;
        EXPECT_EQ(withoutCarriageReturns(dump.standardOutput), onLinux.standardOutput);
        const ProgramRun rewrite =
            runWindowsProgram(vrktool, {"rewrite", windowsPath(scene), windowsPath(output)}, locale);
        EXPECT_EQ(rewrite.exitCode, 0) << rewrite.standardError;
        EXPECT_EQ(ProgramLaunch::readFile(output), ProgramLaunch::readFile(scene));
        Poco::File(output).remove();
        const ProgramRun absent = runWindowsProgram(vrktool, {"dump", windowsPath(missing)}, locale);
        EXPECT_EQ(absent.exitCode, 1);
        EXPECT_EQ(absent.standardError,
                  "vrktool: cannot open " + windowsPath(missing) + ": No such file or directory\r\n");
    }
    Terminal terminal(400);
    EXPECT_EQ(runWindowsProgram(vrktool, {"dump", windowsPath(missing)}, chinese, &terminal).exitCode, 1);
    const std::string message =
        "vrktool: cannot open " + windowsPath(missing) + ": No such file or directory\n";
    EXPECT_THAT(terminal.shownOnceItHas(message), HasSubstr(message));
}

// The null device is written into as it is, as /dev/null on Linux, and never replaced; the scene is
// large enough to take many writes.
TEST_F(WindowsEndToEndTest, VrktoolWritesIntoTheNullDevice) {
    const std::string scene = folder + "/scene.vrk";
    {
        vrk::FCRScene large = vrk::testing::SceneGenerator(79).scene(6);
        vrk::FMesh mesh;
        for (int vertex = 0; vertex < 50000; ++vertex) {
            const float value = static_cast<float>(vertex);
            mesh.Vectors1.emplace_back(value, value / 3, -value);
            mesh.Vectors2.emplace_back(0.0f, 1.0f, 0.0f);
            mesh.Vectors3.emplace_back(1.0f, 0.0f, 0.0f);
            mesh.Vectors2D.emplace_back(value / 7, value / 11);
        }
        large.Meshes.push_back(mesh);
        ::testing::internal::CaptureStdout();  // the scene writer's material lines
        ASSERT_TRUE(vrk::FCRSceneSerializer(large).serialize(scene));
        ::testing::internal::GetCapturedStdout();
    }
    ASSERT_GT(Poco::File(scene).getSize(), 2000000u);
    for (const char* device : {"NUL", "nul"}) {
        const ProgramRun result =
            runWindowsProgram(windowsBin + "/vrktool.exe", {"rewrite", windowsPath(scene), device});
        EXPECT_EQ(result.exitCode, 0) << device << ": " << result.standardError;
        EXPECT_EQ(result.standardError.find("vrktool: "), std::string::npos) << result.standardError;
    }
}

// The Windows unit tests that need what ctest under wine does not give them: a console (Ctrl-C
// delivery) and code page 936 (local text conversion in GBK).
TEST_F(WindowsEndToEndTest, UnitTestsThatNeedAConsoleAndCodePage936) {
    if (chineseLocaleMissing()) GTEST_SKIP() << ChineseLocale::get().failure;
    struct Case {
        const char* program;
        const char* filter;
        const char* mustRun;  // a test that must have run, not been skipped
    };
    const Case cases[] = {
        {"util_tests.exe", "--gtest_filter=StringConvert.*",
         "StringConvert.LocalTextUnderTheCLocaleIsTheAnsiCodePage"},
        {"platform_tests.exe", "--gtest_filter=InterruptWatch.*:CommandLine.*",
         "InterruptWatch.CtrlCReachesTheHandlerOnItsOwnThreadWhileTheWatchLives"},
    };
    for (const Case& c : cases) {
        Terminal terminal;
        const ProgramRun result =
            runWindowsProgram(windowsBin + "/" + c.program, {c.filter}, chinese, &terminal);
        EXPECT_EQ(result.exitCode, 0) << c.program << "\n" << result.standardOutput;
        EXPECT_THAT(result.standardOutput, HasSubstr(std::string("[       OK ] ") + c.mustRun))
            << result.standardOutput;
    }
}

}  // namespace
