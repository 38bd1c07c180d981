// The one exception type the plug-in throws for a host code: a suite that cannot be acquired.
// It never leaves the plug-in; the entry and the controller's boundaries turn it into a result.
#pragma once

#include <cstdint>
#include <exception>

namespace com::Mirrowdale::Quorvelle {

class HostFailure : public std::exception {
 public:
  explicit HostFailure(int32_t code) : code_(code) {}
  int32_t code() const noexcept { return code_; }
  const char* what() const noexcept override { return "host call failed"; }

 private:
  int32_t code_;
};

}  // namespace com::Mirrowdale::Quorvelle
