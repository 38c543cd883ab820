#ifndef VANTOREL_CLIENT_CALLOUTCOME_H
#define VANTOREL_CLIENT_CALLOUTCOME_H

// What a client operation found out: a kind the caller decides by, and the failure line the
// operation logged about it (for a summary in the caller's own words; empty on success).

#include <string>

namespace vantorel {

struct CallOutcome {
    enum Kind {
        Success,                // done
        NoAccessToken,          // an upload before the service token was obtained; nothing sent
        FileMissing,            // the file to upload does not exist; nothing sent
        FileUnreadable,         // not a readable regular file; nothing sent
        HttpError,              // answered with an HTTP status other than 200
        AuthenticationRefused,  // the answer said "authentication.failed"
        FileTypeRefused,        // the answer said "file.type.not.support"
        Refused,                // the service refused with another code or said no in its own way
        ExchangeFailed,         // network, proxy, TLS, time-out, malformed or oversized answer, file error
    };

    Kind kind = Success;
    std::string message;
    // False when another attempt would meet the same answer (a redirect: it is not followed, and it
    // will not change on the next attempt).
    bool worthRetrying = true;

    bool succeeded() const { return kind == Success; }

    static CallOutcome success() { return {}; }
    static CallOutcome failure(Kind kind, std::string message) { return {kind, std::move(message), true}; }
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CALLOUTCOME_H
