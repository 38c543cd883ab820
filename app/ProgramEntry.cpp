#include "app/ProgramEntry.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/CommandLineOptions.h"
#include "app/HelpText.h"
#include "app/Logging.h"
#include "app/MainLog.h"
#include "app/RunInterruption.h"
#include "app/RunSettings.h"
#include "app/UploadWorkflow.h"
#include "client/InstallSettings.h"
#include "client/KestrovaClient.h"
#include "client/ServiceAddress.h"
#include "client/SettingsFiles.h"
#include "platform/FileProbe.h"
#include "platform/InterruptWatch.h"
#include "platform/PrivateFiles.h"

namespace vantorel {
namespace {

// The system temporary directory (TMPDIR moves it) followed by CloudRender.
std::string workingFolderPath() {
    Poco::Path folder(Poco::Path::temp());
    folder.makeDirectory();
    folder.pushDirectory("CloudRender");
    return folder.toString();
}

std::string displayTextOf(const std::exception& error) {
    const auto* pocoError = dynamic_cast<const Poco::Exception*>(&error);
    return pocoError ? pocoError->displayText() : error.what();
}

// The -f value unchanged, else the default package when it exists, else empty.
std::string choosePackage(const std::string& givenPath, const std::string& workingFolder) {
    if (!givenPath.empty()) {
        return givenPath;
    }
    const std::string defaultPath = Poco::Path(workingFolder, "CRFiles.zip").toString();
    if (Poco::File(defaultPath).exists()) {
        mainLog().information("tovrin export file:" + defaultPath);
        return defaultPath;
    }
    mainLog().error("tovrin export file not exists:" + defaultPath);
    return {};
}

// Returns 0 when the package is a readable regular file, else the exit code; before any traffic.
int checkPackage(const std::string& packagePath) {
    switch (platform::probeReadableFile(packagePath)) {
        case platform::FileState::Missing:
            mainLog().error("the scene file does not exist: %s", packagePath);
            return logExitCode(KestrovaClient::FileNotExists);
        case platform::FileState::NotReadableFile:
            mainLog().error("the scene file is not a file this user can read: %s", packagePath);
            return logExitCode(KestrovaClient::FileCannotOpen);
        case platform::FileState::Readable:
            break;
    }
    return 0;
}

// Returns 0 when the -address value can be used (trailing "/" dropped), else the exit code.
int checkServiceAddress(OptionValues& options) {
    if (options.serviceAddress.empty()) return 0;
    options.serviceAddress = withoutTrailingSlash(options.serviceAddress);
    if (isHttpsAddress(options.serviceAddress)) return 0;
    mainLog().error("the option -address is not an https:// address; nothing is sent to it.");
    return logExitCode(KestrovaClient::OtherError);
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

int runWithLogging(int argc, const char* const argv[], const std::string& workingFolder,
                   RunInterruption& interruption) {
    const ArgumentList arguments = collectArguments(argc, argv);
    if (helpWanted(argc, arguments)) {
        printHelp(std::cout);
    }
    OptionValues options = lookUpOptions(arguments);
    if (!isConsoleText(options.config))
        mainLog().error(
            "the value of -config is not valid text in the console's encoding; no setting is taken from it.");
    RunSettings settings = parseRunSettings(options.config);
    const int attemptLimit = attemptLimitFrom(options.attemptLimit);
    const std::string packagePath = choosePackage(options.packagePath, workingFolder);
    if (packagePath.empty()) {
        return logExitCode(KestrovaClient::OtherError);
    }
    if (const int code = checkPackage(packagePath)) return code;
    if (const int code = checkServiceAddress(options)) return code;
    const std::optional<std::string> installPath = findSettingsFile("install.json");
    if (!installPath) {
        mainLog().error("can't find the installation settings; looked for %s",
                        settingsFilePlaces("install.json"));
        return logExitCode(KestrovaClient::OtherError);
    }
    InstallSettings install;
    try {
        install = InstallSettings::load(*installPath);
    } catch (const Poco::Exception& error) {
        mainLog().error("can't read the installation settings: %s", error.displayText());
        return logExitCode(KestrovaClient::OtherError);
    }
    mainLog().information("installation settings: %s", *installPath);
    if (interruption.interrupted()) return 0;
    WorkflowInput input{options, settings, attemptLimit, packagePath, workingFolder, install, interruption};
    return runUploadWorkflow(input);
}

}  // namespace

std::string buildVersionText() { return std::string("1.0 ") + __DATE__ + " " + __TIME__; }

int runProgram(int argc, const char* const argv[]) {
    // Watched from the start, so a request to stop always ends the run with its own code.
    RunInterruption interruption;
    std::unique_ptr<platform::InterruptWatch> watch = watchInterruptions(interruption);
    std::cout << "Vantorel Version: " << buildVersionText() << std::endl;
    // Logs hold user names and application keys, and the working folder is in the shared
    // temporary folder: what the run creates is its user's alone.
    platform::restrictNewFilesToOwner();
    std::string workingFolder;
    try {
        workingFolder = workingFolderPath();
        Poco::File(workingFolder).createDirectories();
        initLogging(workingFolder, "kestrova");
    } catch (const std::exception& error) {
        // Logging is not up; the console is the only place left to say why the run ends.
        std::cerr
            << "can't set up the working folder " << workingFolder << ": " << displayTextOf(error)
            << "\nThe working folder is CloudRender in the temporary folder; set TMPDIR to a folder of your "
               "own to move it."
            << std::endl;
        return KestrovaClient::OtherError;
    }
    int code = KestrovaClient::OtherError;
    try {
        code = runWithLogging(argc, argv, workingFolder, interruption);
    } catch (const std::exception& error) {
        mainLog().error("the run failed: %s", displayTextOf(error));
        code = logExitCode(KestrovaClient::OtherError);
    }
    watch.reset();
    if (!interruption.interrupted()) return code;
    mainLog().error("interrupted by %s, the upload was stopped. exit code: %d",
                    platform::InterruptWatch::signalName(interruption.signalNumber()),
                    interruption.exitCode());
    return interruption.exitCode();
}

}  // namespace vantorel
