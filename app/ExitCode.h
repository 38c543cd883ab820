#ifndef VANTOREL_APP_EXITCODE_H
#define VANTOREL_APP_EXITCODE_H
// The program's exit codes, and the ones the client's outcomes end a run with.

#include "client/CallOutcome.h"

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

// The exit code an upload attempt's outcome ends the run with when it is the last attempt.
inline int exitCodeForUpload(const CallOutcome& outcome) {
    switch (outcome.kind) {
        case CallOutcome::Success:
            return ExitCode::Success;
        case CallOutcome::NoAccessToken:
            return ExitCode::TokenError;
        case CallOutcome::FileMissing:
            return ExitCode::FileNotExists;
        case CallOutcome::FileUnreadable:
            return ExitCode::FileCannotOpen;
        case CallOutcome::HttpError:
            return ExitCode::HttpStatusError;
        case CallOutcome::AuthenticationRefused:
            return ExitCode::AuthenticationFailed;
        case CallOutcome::FileTypeRefused:
            return ExitCode::FileTypeNotSupported;
        case CallOutcome::ExchangeFailed:
            return ExitCode::RequestException;
        case CallOutcome::Refused:
            break;
    }
    return ExitCode::OtherError;
}

}  // namespace vantorel

#endif  // VANTOREL_APP_EXITCODE_H
