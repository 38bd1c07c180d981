#include "caller.h"

#include <cctype>

#include "errors.h"
#include "signature.h"

namespace sandbox {

namespace {
bool plausibleKey(const std::string& key) {
  if (key.empty() || key.size() > 128) return false;
  for (unsigned char c : key)
    if (!std::isalnum(c)) return false;
  return true;
}
}  // namespace

std::variant<Caller, Answer> identifyCaller(Service& svc, const Params& params, bool mustSign,
                                            Perm required) {
  const auto key = findParam(params, "api_key");
  if (!key || !plausibleKey(*key)) return err::invalidKeyFormat();
  auto app = svc.repo.findApp(*key);
  if (!app) return err::keyNotFound();

  Caller caller{*app, std::nullopt, std::nullopt};
  const auto token = nonEmptyParam(params, "auth_token");
  const auto sig = findParam(params, "api_sig");
  if (sig) {
    if (!signaturesMatch(apiSignature(app->secret, params), *sig))
      return err::fail(err::Common::InvalidSignature);
  } else if (mustSign || token || required != Perm::None) {
    return err::fail(err::Common::MissingSignature);
  }

  if (token) {
    auto t = svc.repo.findToken(*token);
    if (!t || t->revoked || t->apiKey != app->apiKey) return err::fail(err::Common::InvalidToken);
    auto user = svc.repo.findUserByNsid(t->nsid);
    if (!user) return err::fail(err::Common::InvalidToken);
    caller.token = std::move(t);
    caller.user = std::move(user);
  }
  if (static_cast<int>(caller.granted()) < static_cast<int>(required))
    return err::insufficientPermissions(required, caller.granted());
  return caller;
}

}  // namespace sandbox
