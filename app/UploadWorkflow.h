#pragma once
// The upload workflow: drives one KestrovaClient through the whole service conversation of a run
// (host configuration, user token, service token, render job, cameras, package copy, upload attempts
// with progress reports, task submission) and returns the program's exit code.

#include <cstdint>
#include <functional>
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

// True when `jobId` can be part of a file name: 1 to 128 ASCII letters, digits, '-', '_' or '.',
// and neither "." nor "..".
bool isPlainToken(const std::string& jobId);

// The percentage steps of the progress callback: given the last reported step (updated in place) and
// (sent, total), returns the percentage to report, or -1 when nothing is to be reported.
int progressToReport(std::uint64_t sent, std::uint64_t total, std::uint64_t& lastReportedStep);

// The copy of the package: the package's folder, then jobId and ".zip".
std::string copyPathFor(const std::string& packagePath, const std::string& jobId);

}  // namespace vantorel
