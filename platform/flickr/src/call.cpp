#include "quorvelle/flickr/call.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <array>

#include "exchange.h"
#include "send_once.h"
#include "form_encoding.h"
#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"
#include "reply_outcome.h"

namespace quorvelle::flickr {

namespace {

// Methods that only read: repeating one after a lost answer changes nothing at the
// service. getFrob makes a new frob each time, and an unused frob is harmless.
constexpr std::array<std::u16string_view, 4> kRetrySafeMethods = {
    u"flickr.auth.checkToken", u"flickr.auth.getFrob", u"flickr.photosets.getList",
    u"flickr.people.getUploadStatus"};

bool answersWithAccount(const QString& method) {
  return method == u"flickr.auth.checkToken" || method == u"flickr.auth.getToken";
}

std::chrono::milliseconds backoff(const RetryPolicy& policy, int retry) {
  const auto cap = std::max<qint64>(policy.maxDelay.count(), 1);
  qint64 delay = std::max<qint64>(policy.initialDelay.count(), 1);
  for (int i = 0; i < retry && delay < cap; ++i) delay *= 2;
  delay = std::min(delay, cap);
  const qint64 half = delay / 2;
  return std::chrono::milliseconds(half + QRandomGenerator::global()->bounded(delay - half + 1));
}

}  // namespace

struct Call::Private {
  Context* context = nullptr;
  QNetworkAccessManager network;
  QVariant userInfo;

  // The call in flight.
  bool running = false;
  quint64 generation = 0;  // tells a stale attempt's report from the current one
  QString method;
  QByteArray body;
  bool retrySafe = false;
  int retriesDone = 0;
  TransferOptions options;
  QElapsedTimer clock;
  QPointer<internal::Exchange> exchange;
  QTimer pause;  // between attempts
};

Call::Call(Context* context, QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {
  d_->context = context;
  d_->network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  d_->pause.setSingleShot(true);
  connect(&d_->pause, &QTimer::timeout, this, &Call::sendAttempt);
}

Call::~Call() {
  d_->pause.stop();
  if (d_->exchange) d_->exchange->abort();
}

void Call::setUserInfo(const QVariant& userInfo) { d_->userInfo = userInfo; }
QVariant Call::userInfo() const { return d_->userInfo; }
bool Call::isRunning() const { return d_->running; }

bool Call::isRetrySafe(const QString& method) {
  return std::any_of(kRetrySafeMethods.begin(), kRetrySafeMethods.end(),
                     [&](std::u16string_view m) { return QStringView(m) == method; });
}

void Call::start(const QString& method, const QVariantList& arguments) {
  cancel();

  Private& d = *d_;
  d.running = true;
  const quint64 generation = ++d.generation;
  d.method = method;
  d.retriesDone = 0;
  d.retrySafe = isRetrySafe(method);
  d.options = d.context->transferOptions();
  d.clock.start();

  Result<PreparedArguments> prepared = prepareArguments(arguments);
  Failure refusal;
  if (!prepared) {
    refusal = prepared.failure();
  } else if (method.isEmpty()) {
    refusal = {errc::invalidArgument, QStringLiteral("no method name")};
  } else if (!d.context->endpoints().isValid()) {
    refusal = {errc::network, QStringLiteral("the service address is not valid")};
  }
  if (refusal.code != 0) {
    // Reported from the event loop so the caller never sees a report inside start().
    QTimer::singleShot(0, this, [this, generation, refusal] {
      attemptEnded(generation, &refusal, nullptr, 0);
    });
    return;
  }

  Parameters params;
  params.append({QByteArrayLiteral("method"), method.toUtf8()});
  params.append(prepared.value().parameters);
  const QString token = prepared.value().carriesToken ? QString() : d.context->token();
  d.context->signer().sign(params, token, QByteArrayLiteral("POST"), d.context->endpoints().rest);
  d.body = internal::formEncode(params);
  sendAttempt();
}

void Call::sendAttempt() {
  Private& d = *d_;
  const quint64 generation = d.generation;
  QNetworkRequest request(d.context->endpoints().rest);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorvelle"));

  internal::Exchange::Handlers handlers;
  handlers.downloadProgress = [this, generation](qint64 received, qint64 total) {
    if (generation == d_->generation && d_->running) emit progress(this, received, total);
  };
  handlers.done = [this, generation](const internal::ReplyOutcome& outcome) {
    if (!outcome.ok) {
      attemptEnded(generation, &outcome.failure, nullptr, outcome.httpStatus);
      return;
    }
    Result<QVariantMap> answer = parseAnswer(outcome.body);
    if (!answer) {
      attemptEnded(generation, &answer.failure(), nullptr, outcome.httpStatus);
      return;
    }
    const Response response{outcome.body, std::move(answer).value()};
    attemptEnded(generation, nullptr, &response, outcome.httpStatus);
  };
  if (d.retrySafe) {
    d.exchange = new internal::Exchange(&d.network, d.options.stallTimeout,
                                        d.options.stallTimeout, std::move(handlers), this);
    d.exchange->post(request, d.body);
  } else {
    // A call that changes state goes out once, on a fresh connection (see send_once.h).
    auto* body = new internal::SendOnce<internal::ByteDevice>(d.body);
    d.exchange = new internal::Exchange(nullptr, d.options.stallTimeout, d.options.stallTimeout,
                                        std::move(handlers), this);
    d.exchange->post(request, body);
  }
}

void Call::attemptEnded(quint64 generation, const Failure* failure, const Response* response,
                        int httpStatus) {
  Private& d = *d_;
  if (generation != d.generation || !d.running) return;
  if (d.exchange) {
    d.exchange->deleteLater();
    d.exchange = nullptr;
  }

  if (failure) {
    const RetryPolicy& policy = d.options.retry;
    if (d.retrySafe && d.retriesDone < policy.maxRetries &&
        internal::isTransient(*failure, httpStatus)) {
      const auto wait = backoff(policy, d.retriesDone);
      if (d.clock.elapsed() + wait.count() <= policy.budget.count()) {
        ++d.retriesDone;
        d.pause.start(wait);
        return;
      }
    }
    reportFailure(*failure);
    return;
  }

  if (answersWithAccount(d.method)) {
    const QString nsid = stringForKeyPath(response->dictionary, u"auth.user._nsid");
    if (!nsid.isEmpty()) d.context->setUserId(nsid);
  }
  d.running = false;
  emit finished(this, *response);
}

void Call::reportFailure(const Failure& failure) {
  d_->running = false;
  emit failed(this, failure.code, failure.detail);
}

void Call::cancel() {
  Private& d = *d_;
  if (!d.running) return;
  ++d.generation;  // whatever the old attempt still delivers is ignored
  d.pause.stop();
  if (d.exchange) {
    d.exchange->abort();
    d.exchange->deleteLater();
    d.exchange = nullptr;
  }
  reportFailure({errc::cancelled, QStringLiteral("cancelled")});
}

}  // namespace quorvelle::flickr
