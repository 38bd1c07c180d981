#include "exchange.h"

#include <QNetworkReply>

#include "quorvelle/flickr/error_codes.h"
#include "transport.h"

namespace quorvelle::flickr::internal {

Exchange::Exchange(QNetworkAccessManager* network, std::chrono::milliseconds stall,
                   std::chrono::milliseconds answerWait, Handlers handlers, QObject* parent)
    : QObject(parent),
      own_(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      network_(network ? *network : *own_),
      stall_(stall),
      answerWait_(answerWait),
      handlers_(std::move(handlers)),
      answerLimit_(kMaxAnswerBytes) {
  if (own_) own_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, [this] {
    if (!reply_) return;
    timedOut_ = true;
    reply_->abort();  // finishes the reply; onFinished reports the stall
  });
}

Exchange::~Exchange() { abort(); }

namespace {
QNetworkRequest prepared(QNetworkRequest request) {
  prepareRequest(request);
  return request;
}
}  // namespace

void Exchange::post(const QNetworkRequest& request, const QByteArray& body) {
  watch(network_.post(prepared(request), body));
}

void Exchange::post(const QNetworkRequest& request, QIODevice* body) {
  QNetworkReply* reply = network_.post(prepared(request), body);
  body->setParent(reply);
  watch(reply);
}

void Exchange::watch(QNetworkReply* reply) {
  reply_ = reply;
  timedOut_ = false;
  tooLarge_ = false;
  sslErrors_.clear();
  watchdog_.start(stall_);
  // Only noted for the failure's detail; they are never ignored, so the reply then fails.
  connect(reply, &QNetworkReply::sslErrors, this,
          [this](const QList<QSslError>& errors) { sslErrors_ += errors; });
  connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
    const bool bodySent = total > 0 && sent >= total;
    watchdog_.start(bodySent ? answerWait_ : stall_);
    if (handlers_.uploadProgress) handlers_.uploadProgress(sent, total);
  });
  connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    if (received > answerLimit_ || total > answerLimit_) {
      tooLarge_ = true;
      reply_->abort();  // finishes the reply; onFinished reports it
      return;
    }
    watchdog_.start(stall_);
    if (handlers_.downloadProgress) handlers_.downloadProgress(received, total);
  });
  connect(reply, &QNetworkReply::finished, this, &Exchange::onFinished);
}

void Exchange::onFinished() {
  watchdog_.stop();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  if (!reply) return;
  reply->disconnect(this);
  ReplyOutcome outcome = outcomeOf(*reply, timedOut_, sslErrors_);
  if (tooLarge_) {
    outcome.ok = false;
    outcome.body.clear();
    outcome.failure = {errc::malformedAnswer, QStringLiteral("the answer is too large")};
  }
  reply->deleteLater();
  // The handler may abandon this exchange (and schedule its deletion); touch nothing after.
  if (handlers_.done) {
    auto done = handlers_.done;
    done(outcome);
  }
}

void Exchange::abort() {
  watchdog_.stop();
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  if (!reply) return;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

}  // namespace quorvelle::flickr::internal
