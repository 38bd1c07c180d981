// Failures as values: the caller decides whether a failure matters.
#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

enum class ErrorCode {
  None = 0,
  NotFound,     // a file, resource or object that should be there is not
  Unreadable,   // it is there but cannot be read
  Malformed,    // it was read but its content makes no sense
  WriteFailed,  // writing, syncing or renaming failed; the previous file is intact
  Blocked,      // refused on purpose to protect data (see the message)
  StartFailed,  // a child process could not be started
};

class QUORVELLE_APPKIT_EXPORT Status {
 public:
  Status() = default;
  static Status failure(ErrorCode code, QString message) { return Status(code, std::move(message)); }

  bool ok() const { return code_ == ErrorCode::None; }
  explicit operator bool() const { return ok(); }
  ErrorCode code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  Status(ErrorCode code, QString message) : code_(code), message_(std::move(message)) {}
  ErrorCode code_ = ErrorCode::None;
  QString message_;
};

// A value or the reason there is none.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace quorvelle::appkit
