#include "app/ExitCode.h"

namespace vantorel {
namespace {

struct ExitCodeEntry {
    int code;
    const char* meaning;
};

// Every exit code of a run that is not interrupted, with what it means.
constexpr ExitCodeEntry exitCodes[] = {
    {ExitCode::Success, "uploaded and the render task submitted"},
    {ExitCode::TokenError, "the upload had no access token"},
    {ExitCode::FileNotExists, "the package does not exist"},
    {ExitCode::FileCannotOpen, "the package is damaged or cannot be read, or it could not be copied"},
    {ExitCode::HttpStatusError, "the render job or the task was refused, or the upload got an HTTP error"},
    {ExitCode::AuthenticationFailed,
     "the login or the service token was refused, or the password setting is not Base64"},
    {ExitCode::FileTypeNotSupported, "the file service does not take the file type"},
    {ExitCode::RequestException, "the last upload attempt met a network, TLS, time-out or answer failure"},
    {ExitCode::OtherError, "bad options or settings, no package, or the run could not start"},
};

}  // namespace

int exitCodeFor(const Status& status) {
    switch (status.kind) {
        case Status::Success:
            return ExitCode::Success;
        case Status::NoAccessToken:
            return ExitCode::TokenError;
        case Status::FileMissing:
            return ExitCode::FileNotExists;
        case Status::FileUnreadable:
        case Status::TargetTaken:
        case Status::TargetFolderNotWritable:
        case Status::TargetFolderFull:
            return ExitCode::FileCannotOpen;
        case Status::HttpError:
            return ExitCode::HttpStatusError;
        case Status::AuthenticationRefused:
            return ExitCode::AuthenticationFailed;
        case Status::FileTypeRefused:
            return ExitCode::FileTypeNotSupported;
        case Status::ExchangeFailed:
            return ExitCode::RequestException;
        case Status::Refused:
        case Status::Cancelled:
        case Status::SystemFailed:
        case Status::NotPrivate:
        case Status::SettingInvalid:
            break;
    }
    return ExitCode::OtherError;
}

int exitCodeForFailedStep(RunStep step, const Status& status) {
    switch (step) {
        case RunStep::Login:
        case RunStep::ServiceToken:
            return ExitCode::AuthenticationFailed;
        case RunStep::Job:
        case RunStep::Task:
            return ExitCode::HttpStatusError;
        case RunStep::CopyRemoval:
            return ExitCode::FileCannotOpen;
        case RunStep::Cameras:
        case RunStep::Copy:
        case RunStep::Upload:
            break;
    }
    return exitCodeFor(status);
}

std::string exitCodeMeaning(int exitCode, const std::string& signalName) {
    for (const ExitCodeEntry& entry : exitCodes)
        if (entry.code == exitCode) return entry.meaning;
    if (exitCode > 128 && !signalName.empty()) return "interrupted by " + signalName;
    return "the run ended with an unexpected code";
}

}  // namespace vantorel
