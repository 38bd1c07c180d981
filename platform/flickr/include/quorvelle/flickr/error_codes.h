// The client's own failure codes. Codes of zero or more are the service's own error codes
// (Flickr's "err code"); negative codes come from this table only.
#pragma once

#include <iterator>
#include <string_view>

namespace quorvelle::flickr {

namespace errc {
// The service could not be reached, or the connection broke before a full answer arrived.
inline constexpr int network = -1;
// A transfer made no progress for longer than the configured stall timeout.
inline constexpr int timeout = -2;
// The caller cancelled (only ever the user's own stop; nothing else reports this code).
inline constexpr int cancelled = -3;
// The secure connection could not be set up (handshake, certificate).
inline constexpr int tls = -4;
// The answer was not a well-formed service answer (bad or truncated XML, missing parts).
inline constexpr int malformedAnswer = -5;
// The service answered with an HTTP status other than 2xx.
inline constexpr int httpStatus = -6;
// The call was refused before anything was sent (absent value, bad argument list).
inline constexpr int invalidArgument = -7;
}  // namespace errc

struct ErrorCodeInfo {
  int code;
  std::string_view name;
  std::string_view meaning;
};

inline constexpr ErrorCodeInfo kErrorCodes[] = {
    {errc::network, "network", "the service could not be reached or the connection broke"},
    {errc::timeout, "timeout", "the transfer stalled"},
    {errc::cancelled, "cancelled", "cancelled by the user"},
    {errc::tls, "tls", "the secure connection failed"},
    {errc::malformedAnswer, "malformed-answer", "the service's answer could not be read"},
    {errc::httpStatus, "http-status", "the service answered with an HTTP error status"},
    {errc::invalidArgument, "invalid-argument", "the call was refused before sending"},
};

// The table entry for a code, or nullptr for codes not in it (the service's codes).
constexpr const ErrorCodeInfo* errorCodeInfo(int code) {
  for (const auto& info : kErrorCodes)
    if (info.code == code) return &info;
  return nullptr;
}

namespace detail {
constexpr bool errorTableIsSound() {
  for (std::size_t i = 0; i < std::size(kErrorCodes); ++i) {
    if (kErrorCodes[i].code >= 0) return false;
    for (std::size_t j = i + 1; j < std::size(kErrorCodes); ++j)
      if (kErrorCodes[i].code == kErrorCodes[j].code) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::errorTableIsSound(), "client codes must be negative and unique");
static_assert(errc::cancelled == -3, "callers treat -3 as the user's own cancel");

}  // namespace quorvelle::flickr
