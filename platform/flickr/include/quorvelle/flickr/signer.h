// Request signing, kept behind a small interface so the call and the uploader do not care
// which scheme signs: Flickr's older key-and-secret scheme or OAuth 1.0a.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

#include "quorvelle/flickr/export.h"

namespace quorvelle::flickr {

// One request parameter as it goes on the wire: UTF-8 name and UTF-8 value, before any
// percent-encoding. Signatures are computed over exactly these bytes.
using Parameter = std::pair<QByteArray, QByteArray>;
using Parameters = QList<Parameter>;

class QUORVELLE_FLICKR_EXPORT RequestSigner {
 public:
  virtual ~RequestSigner();
  // Adds what identifies the application and the account (token may be empty: none) and
  // the signature to params, which are then sent unchanged with httpMethod to url.
  virtual void sign(Parameters& params, const QString& token, const QByteArray& httpMethod,
                    const QUrl& url) const = 0;
};

// Flickr's key-and-secret scheme: api_key and auth_token are added as parameters and
// api_sig is the lower-case hex MD5 of the secret followed by every name and value,
// sorted by name.
class QUORVELLE_FLICKR_EXPORT LegacySigner final : public RequestSigner {
 public:
  LegacySigner(QString apiKey, QString sharedSecret);
  void sign(Parameters& params, const QString& token, const QByteArray& httpMethod,
            const QUrl& url) const override;

  static QByteArray signature(const QByteArray& secret, Parameters params);

 private:
  QByteArray apiKey_;
  QByteArray secret_;
};

// Percent-encoding as OAuth needs it: every byte except ASCII letters, digits and "-._~"
// becomes %XX with upper-case hex digits.
QUORVELLE_FLICKR_EXPORT QByteArray oauthEncode(const QByteArray& bytes);

// OAuth 1.0a with HMAC-SHA1. The oauth_* parameters (consumer key, nonce, timestamp, token,
// signature method, version, signature) are added to params and sent with them, so a call
// and the text fields of an upload are signed alike. The signature covers every parameter
// given and the address without its query, under the key
// enc(consumer secret)&enc(token secret).
class QUORVELLE_FLICKR_EXPORT OAuthSigner final : public RequestSigner {
 public:
  // The secret belonging to a token the signer is asked to sign for; an empty text for a
  // token it does not know (such a request is then signed with an empty token secret and
  // refused by the service, which is what should happen to a stray token).
  using TokenSecretLookup = std::function<QString(const QString& token)>;

  // What makes one signed request unique.
  struct Stamp {
    QByteArray nonce;
    qint64 timestamp = 0;  // seconds since 1970 UTC
  };

  OAuthSigner(QString consumerKey, QString consumerSecret, TokenSecretLookup tokenSecret = {});

  void sign(Parameters& params, const QString& token, const QByteArray& httpMethod,
            const QUrl& url) const override;
  // Signs with an explicit token secret (the temporary token of a sign-in) and stamp.
  void sign(Parameters& params, const QString& token, const QString& tokenSecret,
            const QByteArray& httpMethod, const QUrl& url, const Stamp& stamp) const;

  // A random nonce and the current time.
  static Stamp freshStamp();
  // METHOD&enc(address)&enc(sorted, encoded parameters). The address is normalised
  // (lower-case scheme and host, default port dropped); its query, if any, is signed as
  // parameters. oauth_signature itself is never part of it.
  static QByteArray baseString(const QByteArray& httpMethod, const QUrl& url,
                               const Parameters& params);
  // Base64 of HMAC-SHA1(enc(consumerSecret)&enc(tokenSecret), baseString).
  static QByteArray signature(const QByteArray& baseString, const QByteArray& consumerSecret,
                              const QByteArray& tokenSecret);

 private:
  QByteArray consumerKey_;
  QByteArray consumerSecret_;
  TokenSecretLookup tokenSecret_;
};

}  // namespace quorvelle::flickr
