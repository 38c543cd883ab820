#ifndef VANTOREL_APP_UPLOADWORKFLOW_H
#define VANTOREL_APP_UPLOADWORKFLOW_H
// The upload workflow: drives one KestrovaClient through the whole service conversation of a run
// (host configuration, user token, service token, render job, cameras, package copy, upload attempts
// with progress bar and progress reports, task submission) and returns the program's exit code.

#include <string>

#include "app/CommandLineOptions.h"
#include "app/RunInterruption.h"
#include "app/RunSettings.h"
#include "client/InstallSettings.h"

namespace vantorel {

// What the program entry lends the workflow for the run.
struct WorkflowInput {
    const OptionValues& options;
    RunSettings& settings;  // extended with "cameras", "camera_ver" and "fileId"
    int attemptLimit;       // at least 1
    std::string packagePath;
    std::string workingFolder;
    const InstallSettings& install;
    RunInterruption& interruption;
};

// Runs the workflow and returns the exit code (a KestrovaClient::Status value): 100 on success,
// 105 when a token cannot be obtained or the configured password is not valid Base64, 104 when the
// job cannot be created (or its id cannot name a file) or the task is refused, 102/103 when the
// package cannot be copied or its copy removed, 108 when the client cannot be set up or config.json
// names an address that is not https, otherwise the last upload attempt's status. The copy the run
// made is removed on every way out. When the run was interrupted, the caller ends it with
// input.interruption's exit code whatever this returns. Logs under "Main".
int runUploadWorkflow(const WorkflowInput& input);

}  // namespace vantorel

#endif  // VANTOREL_APP_UPLOADWORKFLOW_H
