// Failures as values: the caller decides what a failure means.
#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace quorvelle::flickr {

struct Failure {
  int code = 0;    // the service's code (>= 0) or one of errc (< 0)
  QString detail;  // readable text; never holds a URL, token, signature or secret
};

template <typename T>
class Result {
 public:
  Result(T value) : m_(std::move(value)) {}          // NOLINT: implicit on purpose
  Result(Failure failure) : m_(std::move(failure)) {}  // NOLINT

  bool ok() const { return m_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<0>(m_); }
  T&& value() && { return std::get<0>(std::move(m_)); }
  const Failure& failure() const { return std::get<1>(m_); }

 private:
  std::variant<T, Failure> m_;
};

}  // namespace quorvelle::flickr
