#include "reply_outcome.h"

#include <QVariant>

#include "quorvelle/flickr/error_codes.h"
#include "quorvelle/flickr/response.h"
#include "transport.h"

namespace quorvelle::flickr::internal {

// Qt's own error strings name the URL, which may carry an address a user should not see
// in an error message; these texts say only what happened.
Failure networkFailure(QNetworkReply::NetworkError error) {
  using E = QNetworkReply;
  switch (error) {
    case E::ConnectionRefusedError:
      return {errc::network, QStringLiteral("the service refused the connection")};
    case E::RemoteHostClosedError:
      return {errc::network, QStringLiteral("the service closed the connection early")};
    // The stack wanted to send the request again after the connection broke, and was
    // refused: the service may already have acted on the first one.
    case E::ContentReSendError:
      return {errc::network,
              QStringLiteral("the service closed the connection before answering; the request "
                             "was not sent again")};
    case E::HostNotFoundError:
      return {errc::network, QStringLiteral("the service's host name is unknown")};
    case E::TimeoutError:
      return {errc::timeout, QStringLiteral("the connection timed out")};
    case E::SslHandshakeFailedError:
      return {errc::tls, QStringLiteral("the secure connection could not be established")};
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
      return {errc::network, QStringLiteral("the network is not available")};
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
    case E::ProxyTimeoutError:
    case E::ProxyAuthenticationRequiredError:
      return {errc::network, QStringLiteral("the proxy could not be used")};
    case E::ProtocolUnknownError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
      return {errc::network, QStringLiteral("the service's answer broke the protocol")};
    default:
      return {errc::network,
              QStringLiteral("network failure (code %1)").arg(static_cast<int>(error))};
  }
}

namespace {

std::optional<QByteArray> headerOf(const QNetworkReply& reply, const char* name) {
  if (!reply.hasRawHeader(name)) return std::nullopt;
  return reply.rawHeader(name);
}
}  // namespace

bool takeErrorStatus(ReplyOutcome& outcome, const QString& reasonPhrase, const QByteArray& body) {
  if (outcome.httpStatus == 0 || (outcome.httpStatus >= 200 && outcome.httpStatus <= 299))
    return false;
  // The service answers some refusals (plain HTTP where it wants HTTPS, say) with an
  // error status and its usual <err code msg>: its code says what to do, the status not.
  if (body.left(64 * 1024).contains("<rsp")) {
    const Result<QVariantMap> answer = parseAnswer(body.left(64 * 1024));
    if (!answer && answer.failure().code >= 0) {
      outcome.failure = answer.failure();
      return true;
    }
  }
  const QString reason = reasonPhrase.left(80);
  outcome.failure = {errc::httpStatus,
                     reason.isEmpty()
                         ? QStringLiteral("the service answered HTTP %1").arg(outcome.httpStatus)
                         : QStringLiteral("the service answered HTTP %1 (%2)")
                               .arg(outcome.httpStatus)
                               .arg(reason)};
  // Some refusals name their reason only in the body (the OAuth token endpoints do).
  outcome.body = body;
  return true;
}

ReplyOutcome outcomeOf(QNetworkReply& reply, bool timedOut, const QList<QSslError>& sslErrors) {
  ReplyOutcome outcome;
  const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
  outcome.httpStatus = status.isValid() ? status.toInt() : 0;
  outcome.clockSkew = clockSkewOf(headerOf(reply, "Date"));
  outcome.retryAfter = retryAfterOf(headerOf(reply, "Retry-After"));

  if (timedOut) {
    outcome.failure = {errc::timeout, QStringLiteral("the transfer stalled")};
    return outcome;
  }
  if (takeErrorStatus(outcome,
                      reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                      outcome.httpStatus >= 200 && outcome.httpStatus <= 299 ? QByteArray()
                                                                              : reply.readAll()))
    return outcome;
  if (reply.error() != QNetworkReply::NoError) {
    outcome.failure = networkFailure(reply.error());
    if (outcome.failure.code == errc::tls && !sslErrors.isEmpty())
      outcome.failure.detail = certificateRefusal(sslErrors);
    return outcome;
  }
  outcome.ok = true;
  outcome.body = reply.readAll();
  return outcome;
}

QString certificateRefusal(const QList<QSslError>& errors) {
  return QStringLiteral("the service's certificate was refused: %1").arg(describeSslErrors(errors));
}

bool isTransient(const Failure& failure, int httpStatus) {
  // Whatever the body says (the service's own error answer, say), these statuses mean
  // "not now".
  if ((httpStatus >= 500 && httpStatus <= 599) || httpStatus == 429) return true;
  switch (failure.code) {
    case errc::network:
    case errc::timeout:
      return true;
    case 105:  // service currently unavailable
      return true;
    default:
      return false;
  }
}

}  // namespace quorvelle::flickr::internal
