#include "quorvelle/flickr/context.h"

#include "form_encoding.h"

#include <utility>

namespace quorvelle::flickr {

namespace {

bool isPermission(const QString& permission) {
  return permission == u"read" || permission == u"write" || permission == u"delete";
}

bool isIdentifier(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                    (u >= u'A' && u <= u'Z') || u == u'@' || u == u'_' || u == u'-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

AuthFlow authFlowFromEnvironment() {
  const QByteArray chosen = qgetenv("QUORVELLE_FLICKR_AUTH").trimmed().toLower();
  if (chosen == "legacy") return AuthFlow::Legacy;
  if (chosen == "oauth") return AuthFlow::OAuth;
  return qgetenv("QUORVELLE_FLICKR_BASE_URL").trimmed().isEmpty() ? AuthFlow::OAuth
                                                                 : AuthFlow::Legacy;
}

Context::Context(QString apiKey, QString sharedSecret, Endpoints endpoints, AuthFlow flow)
    : apiKey_(std::move(apiKey)),
      secret_(std::move(sharedSecret)),
      flow_(flow),
      endpoints_(std::move(endpoints)) {
  setAuthFlow(flow);
}

Context::~Context() = default;

void Context::setApplicationKey(const QString& apiKey, const QString& sharedSecret) {
  apiKey_ = apiKey;
  secret_ = sharedSecret;
  setAuthFlow(flow_);
}

void Context::setAuthFlow(AuthFlow flow) {
  flow_ = flow;
  if (flow == AuthFlow::Legacy) {
    signer_ = std::make_unique<LegacySigner>(apiKey_, secret_);
    return;
  }
  // The signer lives inside this context, so it may look the secret up here: the
  // account's token and the sign-in's temporary token sign with their own secrets, any
  // other token with none.
  signer_ = std::make_unique<OAuthSigner>(apiKey_, secret_, [this](const QString& token) {
    if (!token.isEmpty() && token == token_) return tokenSecret_;
    if (!token.isEmpty() && token == requestToken_) return requestTokenSecret_;
    return QString();
  });
}

void Context::setRequestToken(const QString& token, const QString& secret) {
  requestToken_ = token;
  requestTokenSecret_ = secret;
}

std::optional<QString> Context::requestTokenSecret(const QString& token) const {
  if (token.isEmpty() || token != requestToken_) return std::nullopt;
  return requestTokenSecret_;
}

void Context::setSigner(std::unique_ptr<RequestSigner> signer) {
  if (signer) signer_ = std::move(signer);
}

std::optional<QUrl> Context::loginUrl(const QString& frob, const QString& permission,
                                      bool fresh) const {
  if (flow_ == AuthFlow::OAuth) return authorizationUrl(frob, permission);
  if (frob.isEmpty() || !endpoints_.isValid() || !isPermission(permission)) return std::nullopt;

  // Signed with the application's secret alone: the page is opened before any account
  // token exists.
  Parameters params{{QByteArrayLiteral("api_key"), apiKey_.toUtf8()},
                    {QByteArrayLiteral("perms"), permission.toUtf8()},
                    {QByteArrayLiteral("frob"), frob.toUtf8()}};
  if (fresh) params.append({QByteArrayLiteral("fresh"), QByteArrayLiteral("1")});
  params.append({QByteArrayLiteral("api_sig"), LegacySigner::signature(secret_.toUtf8(), params)});

  QUrl url = endpoints_.auth;
  url.setQuery(QString::fromLatin1(internal::formEncode(params)), QUrl::StrictMode);
  return url;
}

std::optional<QUrl> Context::authorizationUrl(const QString& requestToken,
                                              const QString& permission) const {
  if (requestToken.isEmpty() || !endpoints_.hasOAuth() || !isPermission(permission))
    return std::nullopt;
  // Only the temporary token goes into the address; it is worthless without its secret.
  const Parameters params{{QByteArrayLiteral("oauth_token"), requestToken.toUtf8()},
                          {QByteArrayLiteral("perms"), permission.toUtf8()}};
  QUrl url = endpoints_.oauthAuthorize();
  url.setQuery(QString::fromLatin1(internal::formEncode(params)), QUrl::StrictMode);
  return url;
}

std::optional<QUrl> Context::photoPageUrl(const QString& photoId) const {
  return photoPageUrl(userId_, photoId);
}

std::optional<QUrl> Context::photoPageUrl(const QString& nsid, const QString& photoId) const {
  if (!isIdentifier(nsid) || !isIdentifier(photoId) || !endpoints_.isValid()) return std::nullopt;
  QUrl url = endpoints_.photoPages;
  url.setPath(url.path() + nsid + u'/' + photoId + u'/');
  return url;
}

}  // namespace quorvelle::flickr
