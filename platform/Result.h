#ifndef VANTOREL_PLATFORM_RESULT_H
#define VANTOREL_PLATFORM_RESULT_H

// A value, or the Status that says why there is none: what a function of the uploader that returns
// a value gives back instead of throwing across a layer or filling out-parameters.
//
//   Result<std::string> folder = makeFolder(parent);
//   if (!folder.succeeded()) return folder.status();
//   use(*folder);

#include <optional>
#include <utility>

#include "platform/Status.h"

namespace vantorel {

template <typename T>
class Result {
  public:
    // A result that holds `value` (its status is success).
    Result(T value) : value_(std::move(value)) {}
    // A result without a value; `failure` must not be a success (one is taken as SystemFailed, so
    // that a result never claims a value it does not hold).
    Result(Status failure) : status_(std::move(failure)) {
        if (status_.succeeded()) status_ = Status::failure(Status::SystemFailed, "no value");
    }

    bool succeeded() const { return value_.has_value(); }
    const Status& status() const { return status_; }

    // The value; only when succeeded().
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

  private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace vantorel

#endif  // VANTOREL_PLATFORM_RESULT_H
