#pragma once
// The upload workflow: drives one KestrovaClient through the whole service conversation of a run
// (host configuration, user token, service token, render job, cameras, package copy, upload attempts
// with progress reports, task submission) and returns the program's exit code.

#include <string>

#include "app/CommandLineOptions.h"
#include "app/RunSettings.h"
#include "client/InstallSettings.h"
#include "client/KestrovaClient.h"

namespace vantorel {

// What the program entry lends the workflow for the run.
struct WorkflowInput {
    const OptionValues& options;
    RunSettings& settings;  // extended with "cameras", "camera_ver" and "fileId"
    int attemptLimit;       // at least 1
    std::string packagePath;
    const InstallSettings& install;
};

// Runs the workflow and returns the exit code (a KestrovaClient::Status value): 100 on success,
// 105 when a token cannot be obtained or the configured password is not valid Base64, 104 when the
// job cannot be created (or its id cannot name a file) or the task is refused, 102/103 when the
// package cannot be copied, otherwise the last upload attempt's status. Logs under "Main".
int runUploadWorkflow(const WorkflowInput& input);

}  // namespace vantorel
