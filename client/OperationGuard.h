#ifndef VANTOREL_CLIENT_OPERATIONGUARD_H
#define VANTOREL_CLIENT_OPERATIONGUARD_H

// The one place where a client operation turns an error into its failure result.

#include <exception>
#include <string>

namespace vantorel {

// An error's display text: the name of its kind, then ": " and its message when it has one.
std::string errorDisplayText(const std::exception& error);

// Runs work and returns its result. Any error it raises (HTTP, TLS, JSON, conversion or file layers,
// the callables, memory exhaustion) is handed as display text to logFailure, and failureResult is
// returned, so nothing escapes a client operation.
template <typename Result, typename Work, typename LogFailure>
Result guardOperation(Work&& work, Result failureResult, LogFailure&& logFailure) {
    try {
        return work();
    } catch (const std::exception& error) {
        logFailure(errorDisplayText(error));
        return failureResult;
    }
}

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_OPERATIONGUARD_H
