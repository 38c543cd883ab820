#include "app/ProgramEntry.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Format.h>
#include <Poco/Path.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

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

// Logs `line` as the reason the run ends and returns it as a failure of `kind`.
Status runEndsWith(Status::Kind kind, const std::string& line) {
    mainLog().error(line);
    return Status::failure(kind, line);
}

// The -f value unchanged, else the default package when it exists; else SettingInvalid (no package).
Result<std::string> choosePackage(const std::string& givenPath, const std::string& workingFolder) {
    if (!givenPath.empty()) return givenPath;
    const std::string defaultPath = Poco::Path(workingFolder, "CRFiles.zip").toString();
    if (Poco::File(defaultPath).exists()) {
        mainLog().information("tovrin export file:" + defaultPath);
        return defaultPath;
    }
    return runEndsWith(Status::SettingInvalid, "tovrin export file not exists:" + defaultPath);
}

// Success when the package is a readable zip file, else FileMissing or FileUnreadable; before any
// traffic.
Status checkPackage(const std::string& packagePath) {
    switch (platform::probeReadableFile(packagePath)) {
        case platform::FileState::Missing:
            return runEndsWith(Status::FileMissing, "the scene file does not exist: " + packagePath);
        case platform::FileState::NotReadableFile:
            return runEndsWith(Status::FileUnreadable,
                               "the scene file is not a file this user can read: " + packagePath);
        case platform::FileState::InUse:
            return runEndsWith(
                Status::FileUnreadable,
                "the scene file is in use by another program, which lets no one else read it: " +
                    packagePath + "; close it there and try again");
        case platform::FileState::Readable:
            break;
    }
    if (!isZipArchive(packagePath))
        return runEndsWith(Status::FileUnreadable,
                           "the scene file is not a zip archive (no zip end record): " + packagePath);
    return Status::success();
}

// Success when the package may be uploaded (or the check was interrupted), else FileUnreadable;
// before any traffic.
Status verifyPackageUnlessSkipped(const std::string& packagePath, const OptionValues& options,
                                  RunEvents& events, const RunInterruption& interruption) {
    if (options.skipPackageCheck) {
        mainLog().information("the scene file is not checked before the upload (%s)",
                              std::string(skipCheckOption));
        return Status::success();
    }
    events.stepBegun("check");
    const PackageVerification verification =
        verifyPackage(packagePath, [&interruption] { return interruption.interrupted(); });
    events.stepEnded("check", verification.status.succeeded() && !interruption.interrupted(), "entries",
                     verification.entries);
    return verification.status;
}

// Puts the settings text in options.config (from -config, a settings file or the environment) and
// says where it came from, never what it holds.
Status takeConfigText(OptionValues& options) {
    const Result<ConfigText> config =
        readConfigText(options.config, platform::environmentVariable(configVariable));
    if (!config.succeeded()) return runEndsWith(config.status().kind, config.status().message);
    if (!config->origin.empty() && config->origin != "-config")
        mainLog().information("the settings are taken from %s", config->origin);
    options.config = config->text;
    return Status::success();
}

// Success when the -config text can be read; its settings hold credentials, so a byte that cannot
// be read must not silently drop them.
Status checkConfigText(const std::string& configText) {
    const std::optional<std::size_t> invalid = firstInvalidByte(configText);
    if (!invalid) return Status::success();
    char shown[8] = "";
    if (*invalid < configText.size())
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned char>(configText[*invalid]));
    return runEndsWith(
        Status::SettingInvalid,
        Poco::format("the value of -config is not valid text in the console's encoding: byte %?d "
                     "(%s) starts no character; nothing is sent",
                     *invalid + 1, std::string(shown)));
}

// Success when the -t token can be sent: it goes into a header as it is, where a line break (a
// token pasted from a file with Windows line ends holds a "\r") would end the header.
Status checkUserToken(const OptionValues& options) {
    if (!holdsControlCharacter(options.userToken)) return Status::success();
    return runEndsWith(Status::SettingInvalid,
                       "the value of -t holds a control character (a line break or a carriage return, say); "
                       "it is not a token. Nothing is sent.");
}

// Success when the -address value can be used (trailing "/" dropped).
Status checkServiceAddress(OptionValues& options) {
    if (options.serviceAddress.empty()) return Status::success();
    options.serviceAddress = withoutTrailingSlash(options.serviceAddress);
    const Status usable = checkAddress(options.serviceAddress);
    if (usable.succeeded()) return usable;
    return runEndsWith(Status::SettingInvalid,
                       "the option -address " + usable.message + "; nothing is sent to it.");
}

// The settings of install.json.
Result<InstallSettings> loadInstallSettings() {
    const std::optional<std::string> installPath = findSettingsFile("install.json");
    if (!installPath)
        return runEndsWith(Status::SettingInvalid, "can't find the installation settings; looked for " +
                                                       settingsFilePlaces("install.json"));
    Result<InstallSettings> loaded = InstallSettings::load(*installPath);
    if (!loaded.succeeded())
        return runEndsWith(loaded.status().kind,
                           "can't use the installation settings: " + loaded.status().message);
    mainLog().information("installation settings: %s", *installPath);
    return loaded;
}

// The render service address and the account environment: the -address value, else config.json's.
Result<HostConfig> chooseHost(const OptionValues& options, const InstallSettings& install) {
    if (!options.serviceAddress.empty()) return HostConfig{options.serviceAddress, 0};
    return readHostConfig(install.renderServiceAddress);
}

// The -limit-rate value in bytes per second (0: no limit).
Result<std::uint64_t> chooseTransferRate(const OptionValues& options) {
    const Result<std::uint64_t> rate = readTransferRate(options.rateLimit);
    if (!rate.succeeded())
        return runEndsWith(rate.status().kind, rate.status().message + "; nothing is sent");
    if (*rate > 0) mainLog().information("the upload is limited to %?d bytes per second", *rate);
    return rate;
}

// The proxy the connections go through, logged without its credentials.
Result<ProxySettings> chooseProxy() {
    Result<ProxySettings> chosen = currentProxySettings();
    if (!chosen.succeeded())
        return runEndsWith(chosen.status().kind,
                           "can't use the proxy setting: " + chosen.status().message + "; nothing is sent");
    const ProxySettings& proxy = *chosen;
    if (proxy.automaticConfigurationNotFollowed)
        mainLog().information("the system's automatic proxy configuration is not followed");
    if (proxy.server)
        mainLog().information("connections go through the proxy %s (from %s)", proxy.server->displayText(),
                              proxy.origin);
    return chosen;
}

// Turns Ctrl-C, SIGTERM and SIGHUP into an orderly end of the run for as long as it lives.
std::unique_ptr<platform::InterruptWatch> watchInterruptions(RunInterruption& interruption) {
    Result<std::unique_ptr<platform::InterruptWatch>> watch = platform::InterruptWatch::start(
        [&interruption](int signalNumber) { interruption.interrupt(signalNumber); });
    if (watch.succeeded()) return std::move(*watch);
    mainLog().error("can't watch for interruptions: %s", watch.status().message);
    return nullptr;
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

// The run's own client, on the installed service addresses.
Result<std::unique_ptr<KestrovaClient>> makeClient(const InstallSettings& install, ProxySettings proxy,
                                                   std::uint64_t bytesPerSecond) {
    try {
        return std::make_unique<KestrovaClient>(ClientSettings{
            install.fileServiceAddress, install.apiServiceAddress, std::move(proxy), bytesPerSecond});
    } catch (const std::exception& error) {
        return runEndsWith(Status::SystemFailed,
                           "can't set up the service client: " + errorDisplayText(error));
    }
}

int runWithLogging(int argc, const char* const argv[], const std::string& workingFolder,
                   RunInterruption& interruption, RunEvents& events, ConsoleOutput& console) {
    const ArgumentList arguments = collectArguments(argc, argv);
    if (helpWanted(argc, arguments)) printHelp(std::cout);
    for (const std::string& warning : argumentWarnings(arguments)) mainLog().warning(warning);
    OptionValues options = lookUpOptions(arguments);
    if (const Status taken = takeConfigText(options); !taken.succeeded()) return exitCodeFor(taken);
    if (const Status checked = checkConfigText(options.config); !checked.succeeded())
        return exitCodeFor(checked);
    if (const Status checked = checkUserToken(options); !checked.succeeded()) return exitCodeFor(checked);
    RunSettings settings = parseRunSettings(options.config);
    for (const std::string& warning : runSettingsWarnings(options.config)) mainLog().warning(warning);
    const int attemptLimit = attemptLimitFrom(options.attemptLimit);
    const Result<std::string> package = choosePackage(options.packagePath, workingFolder);
    if (!package.succeeded()) return exitCodeFor(package.status());
    const std::string& packagePath = *package;
    if (const Status checked = checkPackage(packagePath); !checked.succeeded()) return exitCodeFor(checked);
    reportStart(events, options, packagePath, attemptLimit);
    if (const Status checked = checkServiceAddress(options); !checked.succeeded())
        return exitCodeFor(checked);
    const Result<InstallSettings> install = loadInstallSettings();
    if (!install.succeeded()) return exitCodeFor(install.status());
    const Result<HostConfig> host = chooseHost(options, *install);
    if (!host.succeeded()) return exitCodeFor(host.status());
    const Result<std::uint64_t> rate = chooseTransferRate(options);
    if (!rate.succeeded()) return exitCodeFor(rate.status());
    Result<ProxySettings> proxy = chooseProxy();
    if (!proxy.succeeded()) return exitCodeFor(proxy.status());
    // Last before the first call: the settings' mistakes are found without reading a large package.
    if (const Status verified = verifyPackageUnlessSkipped(packagePath, options, events, interruption);
        !verified.succeeded())
        return exitCodeFor(verified);
    if (interruption.interrupted()) return 0;
    const Result<std::unique_ptr<KestrovaClient>> client = makeClient(*install, std::move(*proxy), *rate);
    if (!client.succeeded()) return exitCodeFor(client.status());
    WorkflowInput input{options,  settings,          attemptLimit,     packagePath, workingFolder,
                        *install, host->hostAddress, host->accountEnv, interruption};
    input.events = &events;
    input.console = &console;
    return runUploadWorkflow(**client, input);
}

// While it lives (when `aside`), what the program writes to std::cout goes to standard error.
class StandardOutputForEvents {
  public:
    explicit StandardOutputForEvents(bool aside)
        : kept(aside ? std::cout.rdbuf(std::cerr.rdbuf()) : nullptr) {}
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
    const Result<std::string> folder = workingFolderPath(temporary);
    const std::string workingFolder = folder.succeeded() ? *folder : std::string();
    Status setUp = folder.status();
    try {
        if (setUp.succeeded()) setUp = makePrivateFolder(workingFolder);
        if (setUp.succeeded()) setUp = initLogging(workingFolder, "kestrova", console);
    } catch (const std::exception& error) {
        setUp = Status::failure(Status::SystemFailed, errorDisplayText(error));
    }
    if (!setUp.succeeded()) {
        // Logging is not up; the console is the only place left to say why the run ends. Whatever
        // the reason, a run that cannot start ends as one.
        std::cerr << "can't set up the working folder " + workingFolder + ": " + setUp.message + "\n" +
                         workingFolderAdvice(temporary) + "\n"
                  << std::flush;
        return ExitCode::OtherError;
    }
    int code = ExitCode::OtherError;
    try {
        if (eventsOverPackage)
            mainLog().error(
                "the events file of -events is the scene file itself; nothing is written or sent");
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
    const bool eventsOverPackage =
        eventsTarget != "-" && !eventsTarget.empty() && platform::identityOf(eventsTarget) &&
        platform::identityOf(eventsTarget) == platform::identityOf(optionValue(arguments, "-f"));
    RunEvents events = eventsTarget.empty() || eventsOverPackage ? RunEvents() : RunEvents(eventsTarget);
    // Standard error's lock and the line drawn in place there, shared by the log channels (which may
    // write up to the process's end) and the upload's progress bar.
    const auto console = std::make_shared<ConsoleOutput>(std::clog);
    const int code = runAndSayHowItEnds(argc, argv, interruption, events, eventsOverPackage, console);
    const bool interrupted = interruption.interrupted();
    events.ended(
        code,
        exitCodeMeaning(code, interrupted ? platform::InterruptWatch::signalName(interruption.signalNumber())
                                          : std::string()));
    return code;
}

}  // namespace vantorel
