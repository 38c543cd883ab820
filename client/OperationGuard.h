#pragma once

// The one place where a client operation turns a library error into its failure result.

#include "client/HttpExchange.h"

#include <exception>
#include <string>

namespace vantorel {

// Runs work and returns its result. Any error it raises (HTTP, TLS, JSON, conversion or file layers,
// the progress callable, memory exhaustion) is handed as display text to logFailure, and
// failureResult is returned, so nothing escapes a client operation.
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
