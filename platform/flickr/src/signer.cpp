#include "quorvelle/flickr/signer.h"

#include <QCryptographicHash>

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

}  // namespace quorvelle::flickr
