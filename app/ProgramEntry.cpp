#include "app/ProgramEntry.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>

#include <iostream>

#include "app/CommandLineOptions.h"
#include "app/HelpText.h"
#include "app/Logging.h"
#include "app/RunSettings.h"
#include "app/UploadWorkflow.h"
#include "client/InstallSettings.h"
#include "client/KestrovaClient.h"

namespace vantorel {
namespace {

const int noPackageExitCode = KestrovaClient::OtherError;

Poco::Logger& mainLog() { return Poco::Logger::get("Main"); }

int logExitCode(int code) {
    mainLog().information("exit code: %d", code);
    return code;
}

// The system temporary directory (TMPDIR moves it) followed by CloudRender.
std::string workingFolderPath() {
    Poco::Path folder(Poco::Path::temp());
    folder.makeDirectory();
    folder.pushDirectory("CloudRender");
    return folder.toString();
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

int runWithLogging(int argc, const char* const argv[], const std::string& workingFolder) {
    const ArgumentList arguments = collectArguments(argc, argv);
    if (helpWanted(argc, arguments)) {
        printHelp(std::cout);
    }
    const OptionValues options = lookUpOptions(arguments);
    RunSettings settings = parseRunSettings(options.config);
    const int attemptLimit = attemptLimitFrom(options.attemptLimit);
    const std::string packagePath = choosePackage(options.packagePath, workingFolder);
    if (packagePath.empty()) {
        return logExitCode(noPackageExitCode);
    }
    InstallSettings install;
    try {
        install = InstallSettings::load(InstallSettings::defaultPath());
    } catch (const Poco::Exception& error) {
        mainLog().error("can't read the installation settings: %s", error.displayText());
        return logExitCode(KestrovaClient::OtherError);
    }
    return runUploadWorkflow(WorkflowInput{options, settings, attemptLimit, packagePath, install});
}

}  // namespace

std::string buildVersionText() { return std::string("1.0 ") + __DATE__ + " " + __TIME__; }

int runProgram(int argc, const char* const argv[]) {
    std::cout << "Vantorel Version: " << buildVersionText() << std::endl;
    std::string workingFolder;
    try {
        workingFolder = workingFolderPath();
        Poco::File(workingFolder).createDirectories();
        initLogging(workingFolder, "kestrova");
    } catch (const Poco::Exception& error) {
        // Logging is not up yet; the console is the only place left to say why the run ends.
        std::cerr << "can't set up the working folder " << workingFolder << ": " << error.displayText()
                  << std::endl;
        return KestrovaClient::OtherError;
    }
    return runWithLogging(argc, argv, workingFolder);
}

}  // namespace vantorel
