#include "app/ProgramEntry.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/BuildVersion.h"
#include "app/CommandLineOptions.h"
#include "app/ConfigSource.h"
#include "app/ConsoleStreams.h"
#include "app/ExitCode.h"
#include "app/HelpText.h"
#include "app/HostConfig.h"
#include "app/InstallSettings.h"
#include "app/Logging.h"
#include "app/MainLog.h"
#include "app/PackageVerification.h"
#include "app/RunEvents.h"
#include "app/RunInterruption.h"
#include "app/RunSettings.h"
#include "app/SettingsDocument.h"
#include "app/SettingsFiles.h"
#include "app/TransferRate.h"
#include "app/UploadWorkflow.h"
#include "app/WorkingFolder.h"
#include "client/KestrovaClient.h"
#include "client/OperationGuard.h"
#include "client/ProxySettings.h"
#include "client/ServiceAddress.h"
#include "client/ServiceText.h"
#include "package/TaskPackageReader.h"
#include "platform/Environment.h"
#include "platform/FileIdentity.h"
#include "platform/FileProbe.h"
#include "platform/InterruptWatch.h"
#include "platform/PrivateFiles.h"
#include "platform/TemporaryFolder.h"

namespace vantorel {
namespace {

// The -f value unchanged, else the default package when it exists, else empty.
std::string choosePackage(const std::string& givenPath, const std::string& workingFolder) {
    if (!givenPath.empty()) return givenPath;
    const std::string defaultPath = Poco::Path(workingFolder, "CRFiles.zip").toString();
    if (Poco::File(defaultPath).exists()) {
        mainLog().information("tovrin export file:" + defaultPath);
        return defaultPath;
    }
    mainLog().error("tovrin export file not exists:" + defaultPath);
    return {};
}

// Returns 0 when the package is a readable zip file, else the exit code; before any traffic.
int checkPackage(const std::string& packagePath) {
    switch (platform::probeReadableFile(packagePath)) {
        case platform::FileState::Missing:
            mainLog().error("the scene file does not exist: %s", packagePath);
            return ExitCode::FileNotExists;
        case platform::FileState::NotReadableFile:
            mainLog().error("the scene file is not a file this user can read: %s", packagePath);
            return ExitCode::FileCannotOpen;
        case platform::FileState::InUse:
            mainLog().error(
                "the scene file is in use by another program, which lets no one else read it: %s; close "
                "it there and try again",
                packagePath);
            return ExitCode::FileCannotOpen;
        case platform::FileState::Readable:
            break;
    }
    if (!isZipArchive(packagePath)) {
        mainLog().error("the scene file is not a zip archive (no zip end record): %s", packagePath);
        return ExitCode::FileCannotOpen;
    }
    return 0;
}

// Returns 0 when the package may be uploaded, else the exit code; before any traffic.
int verifyPackageUnlessSkipped(const std::string& packagePath, const OptionValues& options, RunEvents& events,
                               const RunInterruption& interruption) {
    if (options.skipPackageCheck) {
        mainLog().information("the scene file is not checked before the upload (%s)", std::string(skipCheckOption));
        return 0;
    }
    events.stepBegun("check");
    const PackageVerification verification =
        verifyPackage(packagePath, [&interruption] { return interruption.interrupted(); });
    events.stepEnded("check", verification.exitCode == 0 && !interruption.interrupted(), "entries",
                     verification.entries);
    return verification.exitCode;
}

// Puts the settings text in options.config (from -config, a settings file or the environment) and
// says where it came from, never what it holds; returns 0, else the exit code.
int takeConfigText(OptionValues& options) {
    const ConfigText config = readConfigText(options.config, platform::environmentVariable(configVariable));
    if (!config.problem.empty()) {
        mainLog().error(config.problem);
        return ExitCode::OtherError;
    }
    if (!config.origin.empty() && config.origin != "-config")
        mainLog().information("the settings are taken from %s", config.origin);
    options.config = config.text;
    return 0;
}

// Returns 0 when the -config text can be read, else the exit code; its settings hold credentials,
// so a byte that cannot be read must not silently drop them.
int checkConfigText(const std::string& configText) {
    const std::optional<std::size_t> invalid = firstInvalidByte(configText);
    if (!invalid) return 0;
    char shown[8] = "";
    if (*invalid < configText.size())
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned char>(configText[*invalid]));
    mainLog().error(
        "the value of -config is not valid text in the console's encoding: byte %?d (%s) starts no "
        "character; nothing is sent",
        *invalid + 1, std::string(shown));
    return ExitCode::OtherError;
}

// Returns 0 when the -t token can be sent, else the exit code: it goes into a header as it is, where
// a line break (a token pasted from a file with Windows line ends holds a "\r") would end the header.
int checkUserToken(const OptionValues& options) {
    if (!holdsControlCharacter(options.userToken)) return 0;
    mainLog().error(
        "the value of -t holds a control character (a line break or a carriage return, say); it is not "
        "a token. Nothing is sent.");
    return ExitCode::OtherError;
}

// Returns 0 when the -address value can be used (trailing "/" dropped), else the exit code.
int checkServiceAddress(OptionValues& options) {
    if (options.serviceAddress.empty()) return 0;
    options.serviceAddress = withoutTrailingSlash(options.serviceAddress);
    const std::string problem = addressProblem(options.serviceAddress);
    if (problem.empty()) return 0;
    mainLog().error("the option -address %s; nothing is sent to it.", problem);
    return ExitCode::OtherError;
}

// Loads install.json into `install`; returns 0, else the exit code.
int loadInstallSettings(InstallSettings& install) {
    const std::optional<std::string> installPath = findSettingsFile("install.json");
    if (!installPath) {
        mainLog().error("can't find the installation settings; looked for %s",
                        settingsFilePlaces("install.json"));
        return ExitCode::OtherError;
    }
    try {
        install = InstallSettings::load(*installPath);
    } catch (const SettingsFileError& error) {
        mainLog().error("can't use the installation settings: %s", std::string(error.what()));
        return ExitCode::OtherError;
    }
    mainLog().information("installation settings: %s", *installPath);
    return 0;
}

// The proxy the connections go through, logged without its credentials; 0, else the exit code.
int chooseProxy(ProxySettings& proxy) {
    try {
        proxy = currentProxySettings();
    } catch (const ProxySettingError& error) {
        mainLog().error("can't use the proxy setting: %s; nothing is sent", std::string(error.what()));
        return ExitCode::OtherError;
    }
    if (proxy.automaticConfigurationNotFollowed)
        mainLog().information("the system's automatic proxy configuration is not followed");
    if (proxy.server)
        mainLog().information("connections go through the proxy %s (from %s)", proxy.server->displayText(),
                              proxy.origin);
    return 0;
}

// Turns Ctrl-C, SIGTERM and SIGHUP into an orderly end of the run for as long as it lives.
std::unique_ptr<platform::InterruptWatch> watchInterruptions(RunInterruption& interruption) {
    try {
        return std::make_unique<platform::InterruptWatch>(
            [&interruption](int signalNumber) { interruption.interrupt(signalNumber); });
    } catch (const std::system_error& error) {
        mainLog().error("can't watch for interruptions: %s", std::string(error.what()));
        return nullptr;
    }
}

// Says the run's start in the events: what is uploaded, how and with how many attempts.
void reportStart(RunEvents& events, const OptionValues& options, const std::string& packagePath,
                 int attemptLimit) {
    std::uint64_t size = 0;
    try {
        size = Poco::File(packagePath).getSize();
    } catch (const Poco::Exception&) {
        // Checked readable just before; a size that can't be read is left at 0.
    }
    events.started(buildVersionText(), options.uploadMode == "api" ? "api" : "oss", packagePath, size,
                   attemptLimit);
}

int runWithLogging(int argc, const char* const argv[], const std::string& workingFolder,
                   RunInterruption& interruption, RunEvents& events, ConsoleOutput& console) {
    const ArgumentList arguments = collectArguments(argc, argv);
    if (helpWanted(argc, arguments)) printHelp(std::cout);
    for (const std::string& warning : argumentWarnings(arguments)) mainLog().warning(warning);
    OptionValues options = lookUpOptions(arguments);
    if (const int code = takeConfigText(options)) return code;
    if (const int code = checkConfigText(options.config)) return code;
    if (const int code = checkUserToken(options)) return code;
    RunSettings settings = parseRunSettings(options.config);
    for (const std::string& warning : runSettingsWarnings(options.config)) mainLog().warning(warning);
    const int attemptLimit = attemptLimitFrom(options.attemptLimit);
    const std::string packagePath = choosePackage(options.packagePath, workingFolder);
    if (packagePath.empty()) return ExitCode::OtherError;
    if (const int code = checkPackage(packagePath)) return code;
    reportStart(events, options, packagePath, attemptLimit);
    if (const int code = checkServiceAddress(options)) return code;
    InstallSettings install;
    if (const int code = loadInstallSettings(install)) return code;
    std::string hostAddress = options.serviceAddress;
    int accountEnv = 0;
    if (hostAddress.empty() && !readHostConfig(install.renderServiceAddress, hostAddress, accountEnv))
        return ExitCode::OtherError;
    const TransferRate rate = readTransferRate(options.rateLimit);
    if (!rate.problem.empty()) {
        mainLog().error("%s; nothing is sent", rate.problem);
        return ExitCode::OtherError;
    }
    if (rate.bytesPerSecond > 0)
        mainLog().information("the upload is limited to %?d bytes per second", rate.bytesPerSecond);
    ProxySettings proxy;
    if (const int code = chooseProxy(proxy)) return code;
    // Last before the first call: the settings' mistakes are found without reading a large package.
    if (const int code = verifyPackageUnlessSkipped(packagePath, options, events, interruption)) return code;
    if (interruption.interrupted()) return 0;
    std::unique_ptr<KestrovaClient> client;
    try {
        client = std::make_unique<KestrovaClient>(
            ClientSettings{install.fileServiceAddress, install.apiServiceAddress, std::move(proxy),
                           rate.bytesPerSecond});
    } catch (const std::exception& error) {
        mainLog().error("can't set up the service client: %s", errorDisplayText(error));
        return ExitCode::OtherError;
    }
    WorkflowInput input{options, settings,    attemptLimit, packagePath, workingFolder,
                        install, hostAddress, accountEnv,   interruption};
    input.events = &events;
    input.console = &console;
    return runUploadWorkflow(*client, input);
}

// While it lives (when `aside`), what the program writes to std::cout goes to standard error.
class StandardOutputForEvents {
  public:
    explicit StandardOutputForEvents(bool aside) : kept(aside ? std::cout.rdbuf(std::cerr.rdbuf()) : nullptr) {}
    ~StandardOutputForEvents() {
        if (kept != nullptr) std::cout.rdbuf(kept);
    }
    StandardOutputForEvents(const StandardOutputForEvents&) = delete;
    StandardOutputForEvents& operator=(const StandardOutputForEvents&) = delete;

  private:
    std::streambuf* kept;
};

int runAndSayHowItEnds(int argc, const char* const argv[], RunInterruption& interruption, RunEvents& events,
                       bool eventsOverPackage, const std::shared_ptr<ConsoleOutput>& console) {
    std::cout << "Vantorel Version: " << buildVersionText() << std::endl;
    // Logs hold user names and application keys, and the working folder is in the shared
    // temporary folder: what the run creates is its user's alone.
    platform::restrictNewFilesToOwner();
    const platform::TemporaryFolder temporary = platform::temporaryFolder();
    std::string workingFolder;
    try {
        workingFolder = workingFolderPath(temporary);
        makePrivateFolder(workingFolder);
        initLogging(workingFolder, "kestrova", console);
    } catch (const std::exception& error) {
        // Logging is not up; the console is the only place left to say why the run ends.
        std::cerr << "can't set up the working folder " + workingFolder + ": " + errorDisplayText(error) +
                         "\n" + workingFolderAdvice(temporary) + "\n"
                  << std::flush;
        return ExitCode::OtherError;
    }
    int code = ExitCode::OtherError;
    try {
        if (eventsOverPackage)
            mainLog().error("the events file of -events is the scene file itself; nothing is written or sent");
        else
            code = runWithLogging(argc, argv, workingFolder, interruption, events, *console);
    } catch (const std::exception& error) {
        mainLog().error("the run failed: %s", errorDisplayText(error));
    }
    // Every way out says how the run ends, once: an interrupted run with its own line and code.
    if (!interruption.interrupted()) return logExitCode(code);
    mainLog().error("interrupted by %s, the upload was stopped. exit code: %d",
                    platform::InterruptWatch::signalName(interruption.signalNumber()),
                    interruption.exitCode());
    return interruption.exitCode();
}


}  // namespace

std::string buildVersionText() { return VANTOREL_VERSION_TEXT; }

int runProgram(int argc, const char* const argv[]) {
    // The program writes UTF-8; a console shows it whatever its code page.
    const ConsoleTextStreams consoleText;
    // Watched from the start, so a request to stop always ends the run with its own code.
    // Both live until the process ends (never destroyed; held here so they stay reachable): a second
    // request to stop that comes while the run ends, or while the process exits, still ends it in
    // order, instead of by the default action of a signal no longer watched.
    static RunInterruption* const runInterruption = new RunInterruption;
    RunInterruption& interruption = *runInterruption;
    static platform::InterruptWatch* const watch = watchInterruptions(interruption).release();
    (void)watch;
    // Events on standard output: nothing else of the run may go there, so what the program prints
    // there otherwise (the version line, the help) goes to standard error with the log.
    const ArgumentList arguments = collectArguments(argc, argv);
    const std::string eventsTarget = optionValue(arguments, "-events");
    const StandardOutputForEvents outputAside(eventsTarget == "-");
    // The events file is emptied when it is opened: never when it is the package itself.
    const bool eventsOverPackage = eventsTarget != "-" && !eventsTarget.empty() &&
                                   platform::identityOf(eventsTarget) &&
                                   platform::identityOf(eventsTarget) == platform::identityOf(optionValue(arguments, "-f"));
    RunEvents events = eventsTarget.empty() || eventsOverPackage ? RunEvents() : RunEvents(eventsTarget);
    // Standard error's lock and the line drawn in place there, shared by the log channels (which may
    // write up to the process's end) and the upload's progress bar.
    const auto console = std::make_shared<ConsoleOutput>(std::clog);
    const int code = runAndSayHowItEnds(argc, argv, interruption, events, eventsOverPackage, console);
    const bool interrupted = interruption.interrupted();
    events.ended(code, exitCodeMeaning(code, interrupted ? platform::InterruptWatch::signalName(
                                                               interruption.signalNumber())
                                                         : std::string()));
    return code;
}

}  // namespace vantorel
