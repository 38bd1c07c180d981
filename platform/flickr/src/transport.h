// What every request of the client shares on the way out and back: HTTP/1.1 only, the
// certificates it trusts, and what an answer's headers tell beyond its body.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <optional>

namespace quorvelle::flickr::internal {

inline constexpr char kUserAgent[] = "Quorvelle";

// The service's answers are a few kilobytes; anything near this is not one of them.
inline constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

// The TLS set-up of every connection to the service: the certificate authorities it trusts
// are the system's, plus those in the file SSL_CERT_FILE names when it is set (Qt's own TLS
// set-up does not read it; read again when it changes). Certificate checks are never
// relaxed.
QSslConfiguration tlsConfiguration();

// Sets what every request carries: the user agent, HTTP/1.1 (the services we test against
// speak nothing else, so what runs is what was tested) and, for https, tlsConfiguration().
void prepareRequest(QNetworkRequest& request);

// The service's clock minus ours, in seconds, from an answer's Date header; none when the
// answer has no readable date.
std::optional<qint64> clockSkewOf(const std::optional<QByteArray>& date);
// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since the epoch.
std::optional<qint64> parseHttpDate(const QByteArray& text);

// Seconds a Retry-After header asks to wait (a number of seconds or an HTTP date); none
// when absent or unreadable.
std::optional<qint64> retryAfterOf(const std::optional<QByteArray>& header);

// The certificate complaints of a failed handshake, as one readable text.
QString describeSslErrors(const QList<QSslError>& errors);

}  // namespace quorvelle::flickr::internal
