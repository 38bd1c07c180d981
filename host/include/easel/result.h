// Failures as values: a code (0 = success; otherwise a host error code from hostsdk/errors.h
// or a system code) and a message for people.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace easel {

struct Result {
  int32_t code = 0;
  std::string message;

  bool ok() const { return code == 0; }
  explicit operator bool() const { return ok(); }

  static Result success() { return {}; }
  static Result failure(int32_t code, std::string message) { return {code, std::move(message)}; }
};

// A value, or the Result that explains why there is none.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Outcome(Result failure) : status_(std::move(failure)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Result& status() const { return status_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  T& operator*() { return *value_; }

 private:
  std::optional<T> value_;
  Result status_;
};

}  // namespace easel
