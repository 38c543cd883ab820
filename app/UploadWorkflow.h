#ifndef VANTOREL_APP_UPLOADWORKFLOW_H
#define VANTOREL_APP_UPLOADWORKFLOW_H
// The upload workflow: drives the service client through the whole conversation of a run (user
// token, service token, render job, cameras, package copy, upload attempts with progress bar and
// progress reports, task submission) and returns the program's exit code.

#include <chrono>
#include <string>

#include "app/CommandLineOptions.h"
#include "app/ConsoleOutput.h"
#include "app/InstallSettings.h"
#include "app/RunEvents.h"
#include "app/RunInterruption.h"
#include "app/RunSettings.h"
#include "client/ServiceClient.h"

namespace vantorel {

// What the program entry lends the workflow for the run.
struct WorkflowInput {
    const OptionValues& options;
    RunSettings& settings;  // extended with "cameras", "camera_ver" and "fileId"
    int attemptLimit;       // at least 1
    std::string packagePath;
    std::string workingFolder;
    const InstallSettings& install;  // the account token endpoints and default application credentials
    std::string hostAddress;         // render service base address (-address, else config.json)
    int accountEnv;                  // 0 production, any other value test
    RunInterruption& interruption;
    std::chrono::milliseconds pauseBetweenAttempts{2000};  // after a failed attempt that is not the last
    RunEvents* events = nullptr;  // the caller's events of the run's steps and upload; none when null
    // Standard error as the log channels write to it, where the progress bar is drawn; when null,
    // the run draws under a lock of its own.
    ConsoleOutput* console = nullptr;
};

// Runs the workflow with `client` and returns the exit code: 100 on success, 105 when a token
// cannot be obtained or the configured password is not valid Base64, 104 when the job cannot be
// created (or its id cannot name a file) or the task is refused, 102/103 when the package cannot be
// copied or its copy removed, otherwise the code of the last upload attempt's outcome (the table
// of app/ExitCode.h, exitCodeForFailedStep). The copy the run made is removed on every way out. When the run was
// interrupted, the caller ends it with input.interruption's exit code whatever this returns. Logs
// under "Main"; the caller says the exit code.
int runUploadWorkflow(ServiceClient& client, const WorkflowInput& input);

}  // namespace vantorel

#endif  // VANTOREL_APP_UPLOADWORKFLOW_H
