// One HTTP POST and its answer, with a stall watchdog and a bound on the answer's size: the
// method calls and the OAuth token requests go through it (uploads through StreamedPost). It owns its
// reply; abort() ends it without any report, so a superseded or cancelled request can never
// report late.
#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "reply_outcome.h"

namespace quorvelle::flickr::internal {

class Exchange final : public QObject {
 public:
  struct Handlers {
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    std::function<void(qint64 received, qint64 total)> downloadProgress;
    std::function<void(const ReplyOutcome&)> done;  // exactly once unless aborted
  };

  // stall: longest time without any byte moving; answerWait: the same once the request's
  // body has gone out completely (the service may think before it answers). With a null
  // network the exchange uses a manager of its own, so the request goes out on a new
  // connection: a pooled one the service closed in the meantime would fail a request
  // that must not be sent twice.
  Exchange(QNetworkAccessManager* network, std::chrono::milliseconds stall,
           std::chrono::milliseconds answerWait, Handlers handlers, QObject* parent);
  ~Exchange() override;

  // An answer larger than this fails as malformed (default: 16 MiB).
  void setAnswerLimit(qint64 bytes) { answerLimit_ = bytes; }

  // Requests are sent as prepareRequest (transport.h) makes them.
  void post(const QNetworkRequest& request, const QByteArray& body);
  // This takes ownership of the body.
  void post(const QNetworkRequest& request, QIODevice* body);
  void abort();

 private:
  void watch(QNetworkReply* reply);
  void onFinished();

  std::unique_ptr<QNetworkAccessManager> own_;
  QNetworkAccessManager& network_;
  std::chrono::milliseconds stall_;
  std::chrono::milliseconds answerWait_;
  Handlers handlers_;
  QPointer<QNetworkReply> reply_;
  QTimer watchdog_;
  bool timedOut_ = false;
  bool tooLarge_ = false;
  qint64 answerLimit_;
  QList<QSslError> sslErrors_;  // what the certificate check complained of, if anything
};

}  // namespace quorvelle::flickr::internal
