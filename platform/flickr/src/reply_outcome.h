// Turns a finished network reply into the client's terms: the answer body, or a failure
// with a code and a text that never repeats the request's address.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslError>

#include <optional>

#include "quorvelle/flickr/result.h"

namespace quorvelle::flickr::internal {

struct ReplyOutcome {
  bool ok = false;
  QByteArray body;     // when ok, and the service's text when it answered with an error status
  Failure failure;     // when not ok
  int httpStatus = 0;  // 0 when no status line arrived
  std::optional<qint64> clockSkew;   // the service's clock minus ours (Date header)
  std::optional<qint64> retryAfter;  // seconds the service asked to wait (Retry-After)
};

// timedOut: the reply was aborted by a stall watchdog rather than by a failure of its own.
// sslErrors: what the certificate check complained of, for the failure's detail.
// An HTTP error status whose body is the service's own error answer keeps the service's
// code and message (the status alone says less).
ReplyOutcome outcomeOf(QNetworkReply& reply, bool timedOut, const QList<QSslError>& sslErrors = {});

// A network failure in the client's terms: its code and a text that names no address.
Failure networkFailure(QNetworkReply::NetworkError error);

// For an answer whose status is not 2xx: sets outcome's failure (the service's own code and
// message when the body is its error answer, else the status) and body, and answers true.
// Answers false, changing nothing, for a 2xx status or none.
bool takeErrorStatus(ReplyOutcome& outcome, const QString& reasonPhrase, const QByteArray& body);

// The detail of a failed handshake whose certificate check complained.
QString certificateRefusal(const QList<QSslError>& errors);

// A failure a repeated read-only request may get past: the network, a stall, 5xx, 429 (too
// many requests), and the service's own "temporarily unavailable" (105).
bool isTransient(const Failure& failure, int httpStatus);

}  // namespace quorvelle::flickr::internal
