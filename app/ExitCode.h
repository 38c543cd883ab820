#ifndef VANTOREL_APP_EXITCODE_H
#define VANTOREL_APP_EXITCODE_H
// The program's exit codes, in one place: the codes, the exit code each kind of Status ends a run
// with, and what each code means in a few words. Every decision of how a run ends goes through here.

#include <string>

#include "platform/Status.h"

namespace vantorel {

// Written ExitCode::Success and so on; each converts to the int that main returns.
struct ExitCode {
    enum : int {
        Success = 100,               // uploaded and the render task was submitted
        TokenError = 101,            // an upload without an access token
        FileNotExists = 102,         // the package does not exist
        FileCannotOpen = 103,        // the package is not a readable zip file, or its copy failed
        HttpStatusError = 104,       // the job or the task was refused, or an upload got an HTTP error
        AuthenticationFailed = 105,  // login or service token refused, or a bad password setting
        FileTypeNotSupported = 106,  // the file service does not take the file type
        RequestException = 107,      // network, TLS, time-out or malformed answer in the last upload attempt
        OtherError = 108,            // no package, bad settings, start-up failures, other answer codes
    };
};

// The exit code a run ends with when `status` decides it: ExitCode::Success for a success, and for
// a failure the code of its kind (a cancelled operation gives OtherError; a run stopped by a
// request to stop ends with the interruption's own code instead, 128 plus the signal number).
int exitCodeFor(const Status& status);

// The steps of an upload run, in their order.
enum class RunStep { Login, ServiceToken, Job, Cameras, Copy, Upload, CopyRemoval, Task };

// The exit code a run ends with when `step` failed with `status`: a login or service token that
// cannot be had (refused, unreachable, or no usable credentials) AuthenticationFailed; a render job
// or task call that fails HttpStatusError; a copy that cannot be removed after the upload
// FileCannotOpen; the copy and the upload by the status's own kind (exitCodeFor).
int exitCodeForFailedStep(RunStep step, const Status& status);

// The exit code of a run stopped by a request to stop: 128 plus the signal number, as shells expect
// (SIGINT: 130; on Windows Ctrl-C counts as SIGINT and a closed console as SIGHUP, 129).
inline int exitCodeForSignal(int signalNumber) { return 128 + signalNumber; }

// The exit code an upload attempt's outcome ends the run with when it is the last attempt.
inline int exitCodeForUpload(const Status& outcome) { return exitCodeFor(outcome); }

// What an exit code means, in a few words ("uploaded and the render task submitted", "interrupted
// by SIGINT" for a signal's code above 128 when `signalName` is given, "the run ended with an unexpected
// code" for any other).
std::string exitCodeMeaning(int exitCode, const std::string& signalName = "");

}  // namespace vantorel

#endif  // VANTOREL_APP_EXITCODE_H
