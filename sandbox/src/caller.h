// Who is calling: the application (by its key, proven by the signature) and, with a
// token, the account and its permission level.
#pragma once

#include <optional>
#include <variant>

#include "answer.h"
#include "model.h"
#include "oauth.h"
#include "params.h"
#include "service.h"

namespace sandbox {

struct Caller {
  App app;
  std::optional<Token> token;
  std::optional<User> user;
  Perm granted() const { return token ? token->perms : Perm::None; }
};

// Checks the key, the signature (required when `mustSign`, when a token is sent, or when
// the call needs a permission) and the token against `required`. Every failure is the
// service's answer for it. A request signed the OAuth way is checked against `target`,
// the address it was sent to (without one it cannot be checked, and is refused).
std::variant<Caller, Answer> identifyCaller(Service& svc, const Params& signedParams,
                                            bool mustSign, Perm required,
                                            const SignedTarget* target = nullptr);

// The key a request names: api_key, or oauth_consumer_key.
std::optional<std::string> requestKey(const Params& params);

}  // namespace sandbox
