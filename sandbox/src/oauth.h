// OAuth 1.0a request signatures (HMAC-SHA1) as the service checks them: the base string
// of method, address and sorted parameters, the parameters that may also arrive in the
// Authorization header, and the checks of key, time, token, signature and replay.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model.h"
#include "params.h"
#include "service.h"

namespace sandbox {

// How far a request's oauth_timestamp may be from the service's clock, either way.
inline constexpr int64_t kOAuthTimestampWindowSeconds = 300;

// The refusals, named as the token endpoints answer them (oauth_problem=...).
enum class OAuthProblem {
  ParameterAbsent,
  VersionRejected,
  SignatureMethodRejected,
  ConsumerKeyUnknown,
  TimestampRefused,
  NonceUsed,
  TokenRejected,
  SignatureInvalid,
};
std::string_view problemName(OAuthProblem p);

// The address and method a request was signed for.
struct SignedTarget {
  std::string httpMethod;  // "GET", "POST"
  std::string url;         // scheme://host[:port]/path, no query
};
SignedTarget signedTarget(const httplib::Request& req, const Service& svc);

// The oauth_* parameters of an `Authorization: OAuth k="v", ...` header, decoded; realm
// is left out (it is never signed). Nothing for another scheme.
Params authorizationParams(std::string_view header);
// Query, body fields and header parameters together, as they are signed.
void addAuthorizationParams(const httplib::Request& req, Params& params);

// Whether a request means to use OAuth (it names its key or a signature the OAuth way).
bool isOAuthRequest(const Params& params);

std::string oauthBaseString(std::string_view httpMethod, std::string_view url,
                            const Params& params);
std::string oauthSignature(std::string_view consumerSecret, std::string_view tokenSecret,
                           std::string_view baseString);

// Which token a request must carry.
enum class OAuthTokenUse {
  None,     // the request for a temporary token
  Request,  // the exchange: an authorised temporary token
  Access,   // method calls and uploads: the account's token, when there is one
};

struct OAuthVerified {
  App app;
  std::optional<Token> token;              // OAuthTokenUse::Access with a token
  std::optional<RequestToken> requestToken;  // OAuthTokenUse::Request
};

// Checks in this order: parameters present, version, signature method, key, timestamp,
// token, signature, then replay (the same signed request seen before). Nonces themselves
// need not be unique: a client may reuse one for a different request.
std::variant<OAuthVerified, OAuthProblem> verifyOAuth(Service& svc, const Params& params,
                                                      const SignedTarget& target,
                                                      OAuthTokenUse use);

}  // namespace sandbox
