// Request signing, kept behind a small interface so another scheme can sit beside the
// key-and-secret one without touching the call or the uploader.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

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

}  // namespace quorvelle::flickr
