#ifndef VANTOREL_PLATFORM_STATUS_H
#define VANTOREL_PLATFORM_STATUS_H

// How an operation of the uploader ended, below main: a kind the caller decides by, and the line
// that says why (for the log or a summary in the caller's own words; empty on success). Every layer
// of the uploader (platform/, package/, client/, app/) returns its failures as a Status, or as a
// Result<T> when it returns a value (platform/Result.h), instead of throwing across a layer, an
// empty text that means success, or a flag with out-parameters. The kinds are the project's one
// list; app/ExitCode.h turns each into the exit code a run ends with.
//
//   const Status removed = tracker.remove();
//   if (!removed.succeeded()) log.error("can't remove the copy: %s", removed.message);

#include <string>
#include <utility>

namespace vantorel {

struct Status {
    enum Kind {
        Success,  // done

        // The client's operations (client/CallOutcome.h names a Status so).
        NoAccessToken,          // an upload before the service token was obtained; nothing sent
        FileMissing,            // the file does not exist (also: the package to copy or check)
        FileUnreadable,         // not a readable regular file (also: the package to copy or check)
        HttpError,              // answered with an HTTP status other than 200
        AuthenticationRefused,  // the answer said "authentication.failed"; or a bad password setting
        FileTypeRefused,        // the answer said "file.type.not.support"
        Refused,                // the service refused with another code or said no in its own way
        ExchangeFailed,         // network, proxy, TLS, time-out, malformed or oversized answer, file error

        // Files and the operating system.
        TargetTaken,              // a file, folder or link of the name to create exists; nothing touched
        TargetFolderNotWritable,  // the folder refuses new files (permissions, read-only media)
        TargetFolderFull,         // what was written does not fit there (no space, quota, size limit)
        Cancelled,                // stopped because the caller asked to stop; nothing of it is left
        SystemFailed,             // another operating-system call failed; the message names it
        NotPrivate,               // a file or folder another user owns, or may read or write

        // The run's own input.
        SettingInvalid,  // an option, a settings file or a system setting that cannot be used
    };

    Kind kind = Success;
    std::string message;
    // False when another attempt would meet the same answer (a redirect: it is not followed, and it
    // will not change on the next attempt).
    bool worthRetrying = true;

    bool succeeded() const { return kind == Success; }

    static Status success() { return {}; }
    static Status failure(Kind kind, std::string message) { return {kind, std::move(message), true}; }
};

}  // namespace vantorel

#endif  // VANTOREL_PLATFORM_STATUS_H
