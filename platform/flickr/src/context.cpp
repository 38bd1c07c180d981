#include "quorvelle/flickr/context.h"

#include "form_encoding.h"

#include <utility>

namespace quorvelle::flickr {

namespace {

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

Context::Context(QString apiKey, QString sharedSecret, Endpoints endpoints)
    : apiKey_(std::move(apiKey)),
      secret_(std::move(sharedSecret)),
      endpoints_(std::move(endpoints)),
      signer_(std::make_unique<LegacySigner>(apiKey_, secret_)) {}

Context::~Context() = default;

void Context::setSigner(std::unique_ptr<RequestSigner> signer) {
  if (signer) signer_ = std::move(signer);
}

std::optional<QUrl> Context::loginUrl(const QString& frob, const QString& permission,
                                      bool fresh) const {
  if (frob.isEmpty() || !endpoints_.isValid()) return std::nullopt;
  if (permission != u"read" && permission != u"write" && permission != u"delete")
    return std::nullopt;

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
