#include "quorvelle/flickr/signer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>

namespace quorvelle::flickr {

RequestSigner::~RequestSigner() = default;

LegacySigner::LegacySigner(QString apiKey, QString sharedSecret)
    : apiKey_(apiKey.toUtf8()), secret_(sharedSecret.toUtf8()) {}

void LegacySigner::sign(Parameters& params, const QString& token, const QByteArray&,
                        const QUrl&) const {
  params.append({QByteArrayLiteral("api_key"), apiKey_});
  if (!token.isEmpty()) params.append({QByteArrayLiteral("auth_token"), token.toUtf8()});
  params.append({QByteArrayLiteral("api_sig"), signature(secret_, params)});
}

QByteArray LegacySigner::signature(const QByteArray& secret, Parameters params) {
  // Byte order of the UTF-8 names; equal names (never sent by us) keep a stable order by
  // value so the signature does not depend on insertion order.
  std::sort(params.begin(), params.end());
  QCryptographicHash md5(QCryptographicHash::Md5);
  md5.addData(secret);
  for (const auto& [name, value] : params) {
    md5.addData(name);
    md5.addData(value);
  }
  return md5.result().toHex();
}

QByteArray oauthEncode(const QByteArray& bytes) {
  // QByteArray's own encoding keeps exactly the unreserved set and writes upper-case hex.
  return bytes.toPercentEncoding();
}

OAuthSigner::OAuthSigner(QString consumerKey, QString consumerSecret,
                         TokenSecretLookup tokenSecret)
    : consumerKey_(consumerKey.toUtf8()),
      consumerSecret_(consumerSecret.toUtf8()),
      tokenSecret_(std::move(tokenSecret)) {}

void OAuthSigner::sign(Parameters& params, const QString& token, const QByteArray& httpMethod,
                       const QUrl& url) const {
  const QString secret = token.isEmpty() || !tokenSecret_ ? QString() : tokenSecret_(token);
  sign(params, token, secret, httpMethod, url, freshStamp());
}

void OAuthSigner::sign(Parameters& params, const QString& token, const QString& tokenSecret,
                       const QByteArray& httpMethod, const QUrl& url, const Stamp& stamp) const {
  params.append({QByteArrayLiteral("oauth_consumer_key"), consumerKey_});
  params.append({QByteArrayLiteral("oauth_nonce"), stamp.nonce});
  params.append({QByteArrayLiteral("oauth_signature_method"), QByteArrayLiteral("HMAC-SHA1")});
  params.append({QByteArrayLiteral("oauth_timestamp"), QByteArray::number(stamp.timestamp)});
  if (!token.isEmpty()) params.append({QByteArrayLiteral("oauth_token"), token.toUtf8()});
  params.append({QByteArrayLiteral("oauth_version"), QByteArrayLiteral("1.0")});
  const QByteArray base = baseString(httpMethod, url, params);
  params.append({QByteArrayLiteral("oauth_signature"),
                 signature(base, consumerSecret_, tokenSecret.toUtf8())});
}

OAuthSigner::Stamp OAuthSigner::freshStamp() {
  // 128 random bits: a nonce never repeats, so a retried request is never mistaken for a
  // replay of the first attempt.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QByteArray raw(reinterpret_cast<const char*>(words), sizeof words);
  return {raw.toHex(), QDateTime::currentSecsSinceEpoch()};
}

QByteArray OAuthSigner::baseString(const QByteArray& httpMethod, const QUrl& url,
                                   const Parameters& params) {
  QList<std::pair<QByteArray, QByteArray>> encoded;
  const auto add = [&](const QByteArray& name, const QByteArray& value) {
    if (name == "oauth_signature") return;
    encoded.append({oauthEncode(name), oauthEncode(value)});
  };
  for (const auto& [name, value] : params) add(name, value);
  if (url.hasQuery()) {
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
      add(name.toUtf8(), value.toUtf8());
  }
  // By encoded name, then by encoded value, in byte order.
  std::sort(encoded.begin(), encoded.end());
  QByteArray normalized;
  for (const auto& [name, value] : encoded) {
    if (!normalized.isEmpty()) normalized += '&';
    normalized += name + '=' + value;
  }

  const QString host = url.host().toLower();
  QByteArray address = url.scheme().toLower().toUtf8() + "://" +
                       (host.contains(u':') ? '[' + host.toUtf8() + ']' : host.toUtf8());
  const int port = url.port();
  const bool defaultPort = port < 0 || (port == 80 && url.scheme().compare(u"http", Qt::CaseInsensitive) == 0) ||
                           (port == 443 && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0);
  if (!defaultPort) address += ':' + QByteArray::number(port);
  const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
  address += path.isEmpty() ? QByteArrayLiteral("/") : path;

  return httpMethod.toUpper() + '&' + oauthEncode(address) + '&' + oauthEncode(normalized);
}

QByteArray OAuthSigner::signature(const QByteArray& baseString, const QByteArray& consumerSecret,
                                  const QByteArray& tokenSecret) {
  const QByteArray key = oauthEncode(consumerSecret) + '&' + oauthEncode(tokenSecret);
  return QMessageAuthenticationCode::hash(baseString, key, QCryptographicHash::Sha1).toBase64();
}

}  // namespace quorvelle::flickr
