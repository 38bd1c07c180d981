#include "errors.h"
#include "methods.h"

namespace sandbox {

Element authElement(const Token& token, const User& user) {
  Element auth("auth");
  auth.add(Element("token").setText(token.token));
  auth.add(Element("perms").setText(std::string(permName(token.perms))));
  auth.add(Element("user")
               .attr("nsid", user.nsid)
               .attr("username", user.username)
               .attr("fullname", user.fullname));
  return auth;
}

Answer authGetFrob(MethodCall& c) {
  const Frob f = c.svc.repo.createFrob(c.caller.app.apiKey, nowSeconds());
  return Answer::success({Element("frob").setText(f.frob)});
}

Answer authGetToken(MethodCall& c) {
  const auto frobText = nonEmptyParam(c.params, "frob");
  if (!frobText) return err::fail(err::Common::InvalidFrob);
  // Reading and using the frob must be one step, or two racing exchanges could both win.
  auto guard = c.svc.repo.guard();
  const auto frob = c.svc.repo.findFrob(*frobText);
  if (!frob || frob->apiKey != c.caller.app.apiKey || frob->state != FrobState::Authorized ||
      nowSeconds() >= frob->createdAt + c.svc.options.frobLifetimeSeconds)
    return err::fail(err::Common::InvalidFrob);
  const auto user = c.svc.repo.findUserByNsid(frob->nsid);
  if (!user) return err::fail(err::Common::InvalidFrob);
  c.svc.repo.setFrobState(frob->frob, FrobState::Used, frob->nsid, frob->perms);
  const Token token = c.svc.repo.createToken(c.caller.app.apiKey, user->nsid, frob->perms);
  return Answer::success({authElement(token, *user)});
}

Answer authOAuthCheckToken(MethodCall& c) {
  // Only an OAuth-signed call carries the token this method is about.
  if (!c.caller.token || !c.caller.user || !c.caller.token->isOAuth())
    return err::fail(err::Common::InvalidToken);
  Element oauth("oauth");
  oauth.add(Element("token").setText(c.caller.token->token));
  oauth.add(Element("perms").setText(std::string(permName(c.caller.token->perms))));
  oauth.add(Element("user")
                .attr("nsid", c.caller.user->nsid)
                .attr("username", c.caller.user->username)
                .attr("fullname", c.caller.user->fullname));
  return Answer::success({oauth});
}

Answer authCheckToken(MethodCall& c) {
  // identifyCaller has already refused a missing or bad token when one was sent.
  if (!c.caller.token || !c.caller.user) return err::fail(err::Common::InvalidToken);
  return Answer::success({authElement(*c.caller.token, *c.caller.user)});
}

}  // namespace sandbox
