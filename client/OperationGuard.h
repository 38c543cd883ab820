#ifndef VANTOREL_CLIENT_OPERATIONGUARD_H
#define VANTOREL_CLIENT_OPERATIONGUARD_H

// The one place where a client operation turns an error into its failure result.

#include <exception>
#include <string>

namespace vantorel {

// An error's display text: the name of its kind, then ": " and its message when it has one; the
// message alone for an exchange that failed (it says what happened in the user's terms already).
std::string errorDisplayText(const std::exception& error);

// Runs work and returns its result. Any error it raises (HTTP, TLS, JSON, conversion or file layers,
// the callables, memory exhaustion) is handed as display text to onFailure, whose result is
// returned, so nothing escapes a client operation.
template <typename Work, typename OnFailure>
auto guardOperation(Work&& work, OnFailure&& onFailure) -> decltype(work()) {
    try {
        return work();
    } catch (const std::exception& error) {
        return onFailure(errorDisplayText(error));
    }
}

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_OPERATIONGUARD_H
