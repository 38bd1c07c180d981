#include "transport.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimeZone>

#include <mutex>

namespace quorvelle::flickr::internal {

namespace {

struct TrustCache {
  std::mutex mutex;
  bool haveSystem = false;
  QList<QSslCertificate> system;
  QByteArray extraPath;
  QList<QSslCertificate> extra;
};

TrustCache& trustCache() {
  static TrustCache cache;
  return cache;
}

// The certificates in the file SSL_CERT_FILE names; none when it is unset or unreadable.
QList<QSslCertificate> addedCertificates(TrustCache& cache) {
  const QByteArray path = qgetenv("SSL_CERT_FILE");
  if (path != cache.extraPath) {
    cache.extraPath = path;
    cache.extra.clear();
    if (!path.isEmpty())
      cache.extra = QSslCertificate::fromPath(QString::fromLocal8Bit(path), QSsl::Pem,
                                              QSslCertificate::PatternSyntax::FixedString);
  }
  return cache.extra;
}

QList<QSslCertificate> systemCertificates(TrustCache& cache) {
  if (!cache.haveSystem) {
    // Parsing the system's set takes a fifth of a second and more; once per process.
    cache.system = QSslConfiguration::systemCaCertificates();
    cache.haveSystem = true;
  }
  return cache.system;
}

}  // namespace

QSslConfiguration tlsConfiguration() {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  // The default configuration trusts the system's authorities already, looking each one up
  // as a handshake needs it. Any authority added to a configuration ends that lookup, so
  // the whole system set is read in only when SSL_CERT_FILE adds some: otherwise the first
  // request would stall the thread that sends it while hundreds of certificates are parsed.
  // An unreadable file adds nothing: the system's authorities still apply, and a service
  // they do not vouch for is refused as always.
  TrustCache& cache = trustCache();
  std::lock_guard lock(cache.mutex);
  if (const QList<QSslCertificate> added = addedCertificates(cache); !added.isEmpty())
    tls.setCaCertificates(systemCertificates(cache) + added);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  return tls;
}

void prepareRequest(QNetworkRequest& request) {
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  if (request.url().scheme() == u"https") request.setSslConfiguration(tlsConfiguration());
}

std::optional<qint64> parseHttpDate(const QByteArray& text) {
  // IMF-fixdate, the form every current server sends: "Sun, 06 Nov 1994 08:49:37 GMT".
  const QString t = QString::fromLatin1(text).trimmed();
  const qsizetype comma = t.indexOf(u',');
  if (comma < 0 || !t.endsWith(QStringLiteral(" GMT"))) return std::nullopt;
  const QString core = t.mid(comma + 1, t.size() - comma - 1 - 4).trimmed();
  QDateTime when = QLocale::c().toDateTime(core, QStringLiteral("dd MMM yyyy HH:mm:ss"));
  if (!when.isValid()) return std::nullopt;
  when.setTimeZone(QTimeZone::utc());
  return when.toSecsSinceEpoch();
}

std::optional<qint64> clockSkewOf(const std::optional<QByteArray>& date) {
  if (!date) return std::nullopt;
  const auto service = parseHttpDate(*date);
  if (!service) return std::nullopt;
  return *service - QDateTime::currentSecsSinceEpoch();
}

std::optional<qint64> retryAfterOf(const std::optional<QByteArray>& header) {
  if (!header) return std::nullopt;
  const QByteArray value = header->trimmed();
  bool number = false;
  const qint64 seconds = value.toLongLong(&number);
  if (number) return seconds >= 0 ? std::optional<qint64>(seconds) : std::nullopt;
  const auto when = parseHttpDate(value);
  if (!when) return std::nullopt;
  return std::max<qint64>(0, *when - QDateTime::currentSecsSinceEpoch());
}

QString describeSslErrors(const QList<QSslError>& errors) {
  QStringList texts;
  for (const QSslError& e : errors) {
    const QString text = e.errorString();
    if (!text.isEmpty() && !texts.contains(text)) texts << text;
  }
  return texts.join(QStringLiteral("; "));
}

}  // namespace quorvelle::flickr::internal
