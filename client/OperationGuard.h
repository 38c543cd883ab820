#pragma once

// The one place where a client operation turns a library error into its failure result.

#include "client/HttpExchange.h"

#include <exception>
#include <new>
#include <string>

namespace vantorel {

// Carries an error thrown by the caller's progress callable through the operation untouched.
struct ProgressCallbackError {
    std::exception_ptr original;
};

// Calls callable(args...); anything it throws leaves the running operation as it was thrown.
template <typename Callable, typename... Args>
void callProgressCallable(const Callable& callable, Args... args) {
    try {
        callable(args...);
    } catch (...) {
        throw ProgressCallbackError{std::current_exception()};
    }
}

// Runs work and returns its result. An error of the HTTP, TLS, JSON, conversion or file layers is
// handed as display text to logFailure, and failureResult is returned. Memory exhaustion and
// errors of the progress callable propagate unchanged.
template <typename Result, typename Work, typename LogFailure>
Result guardOperation(Work&& work, Result failureResult, LogFailure&& logFailure) {
    try {
        return work();
    } catch (const ProgressCallbackError& callableError) {
        std::rethrow_exception(callableError.original);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        logFailure(errorDisplayText(error));
        return failureResult;
    }
}

}  // namespace vantorel
