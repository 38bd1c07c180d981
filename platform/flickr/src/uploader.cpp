#include "quorvelle/flickr/uploader.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <limits>

#include "streamed_post.h"
#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"
#include "quorvelle/flickr/response.h"

namespace quorvelle::flickr {

namespace {

bool isReservedName(const QString& name) {
  return name == u"photo" || name == u"api_key" || name == u"api_sig" || name == u"auth_token";
}

QByteArray contentTypeFor(const QString& suffix) {
  const QString s = suffix.toLower();
  if (s == u"jpg" || s == u"jpeg") return QByteArrayLiteral("image/jpeg");
  if (s == u"png") return QByteArrayLiteral("image/png");
  if (s == u"gif") return QByteArrayLiteral("image/gif");
  if (s == u"tif" || s == u"tiff") return QByteArrayLiteral("image/tiff");
  return QByteArrayLiteral("application/octet-stream");
}

// The file name as it appears in the part's header: printable ASCII without quotes or
// backslashes, so nothing in a name can break the header.
QByteArray headerFileName(const QFileInfo& file) {
  QByteArray name;
  for (QChar c : file.fileName()) {
    const char16_t u = c.unicode();
    name += (u >= 0x20 && u < 0x7f && u != u'"' && u != u'\\') ? static_cast<char>(u) : '_';
  }
  return name.isEmpty() ? QByteArrayLiteral("photo") : name;
}

// A boundary no photo or text will hold by chance: 24 random bytes.
QByteArray newBoundary() {
  QByteArray random(24, Qt::Uninitialized);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(random.data()),
                                       reinterpret_cast<quint32*>(random.data() + random.size()));
  return "quorvelle-" + random.toHex();
}

// Scales both amounts by the same power of two until they fit 32 bits.
std::pair<quint32, quint32> fit32(qint64 sent, qint64 total) {
  int shift = 0;
  while ((total >> shift) > std::numeric_limits<quint32>::max()) ++shift;
  return {static_cast<quint32>(sent >> shift), static_cast<quint32>(total >> shift)};
}

}  // namespace

struct Uploader::Private {
  Context* context = nullptr;
  bool running = false;
  QVariant userInfo;
  QPointer<internal::StreamedPost> transfer;
  qint64 sent = -1;   // last reported
  qint64 total = -1;  // the request body's size, as the transfer reports it
};

Uploader::Uploader(Context* context, QObject* parent)
    : QObject(parent), d_(std::make_unique<Private>()) {
  d_->context = context;
}

Uploader::~Uploader() {
  if (d_->transfer) d_->transfer->abort();
}

bool Uploader::isRunning() const { return d_->running; }

bool Uploader::start(const QString& path, const QVariantMap& photoInfo, const QVariant& userInfo) {
  Private& d = *d_;
  if (d.running || !d.context->endpoints().isValid()) return false;

  QVariantList arguments;
  for (auto it = photoInfo.cbegin(); it != photoInfo.cend(); ++it) {
    if (isReservedName(it.key())) return false;
    arguments << it.key() << it.value();
  }
  Result<PreparedArguments> prepared = prepareArguments(arguments);
  if (!prepared) return false;

  const QFileInfo info(path);
  auto file = std::make_unique<QFile>(path);
  if (!info.isFile() || !file->open(QIODevice::ReadOnly)) return false;
  const qint64 fileSize = file->size();

  // The photo itself is not signed; every text field is.
  Parameters params = prepared.value().parameters;
  const QUrl url = d.context->endpoints().upload;
  d.context->signer().sign(params, d.context->token(), QByteArrayLiteral("POST"), url);

  // The form around the photo: every text field, then the photo's own part.
  const QByteArray boundary = newBoundary();
  QByteArray head;
  for (const auto& [name, value] : params)
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
            value + "\r\n";
  head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"" +
          headerFileName(info) + "\"\r\nContent-Type: " + contentTypeFor(info.suffix()) + "\r\n\r\n";
  QByteArray tail = "\r\n--" + boundary + "--\r\n";

  d.running = true;
  d.userInfo = userInfo;
  d.sent = -1;
  d.total = -1;
  internal::Exchange::Handlers handlers;
  handlers.uploadProgress = [this](qint64 sent, qint64 total) { onProgress(sent, total); };
  handlers.done = [this](const internal::ReplyOutcome& outcome) {
    const QVariant info = d_->userInfo;
    if (outcome.clockSkew) d_->context->setClockSkew(outcome.clockSkew);
    if (d_->transfer) {
      d_->transfer->deleteLater();
      d_->transfer = nullptr;
    }
    if (!outcome.ok) {
      d_->running = false;
      emit failed(outcome.failure.code, outcome.failure.detail, info);
      return;
    }
    Result<QVariantMap> answer = parseAnswer(outcome.body);
    QString photoId;
    if (answer) photoId = stringForKeyPath(answer.value(), u"photoid.$");
    if (!answer || photoId.isEmpty()) {
      const Failure failure = answer ? Failure{errc::malformedAnswer,
                                               QStringLiteral("the answer holds no photo id")}
                                     : answer.failure();
      d_->running = false;
      emit failed(failure.code, failure.detail, info);
      return;
    }
    // The body went out completely; make sure the last count says so.
    if (d_->total > 0 && d_->sent != d_->total) {
      d_->sent = d_->total;
      const auto [s, t] = fit32(d_->total, d_->total);
      emit progress(s, t, info);
    }
    d_->running = false;
    emit completed(photoId, info);
  };
  const TransferOptions& options = d.context->transferOptions();
  // Every upload on a connection of its own, and never sent twice.
  d.transfer = new internal::StreamedPost(options.stallTimeout, options.answerTimeout,
                                          std::move(handlers), this);
  d.transfer->post(url, "multipart/form-data; boundary=" + boundary, std::move(head),
                   std::move(file), fileSize, std::move(tail));
  return true;
}

void Uploader::onProgress(qint64 sent, qint64 total) {
  Private& d = *d_;
  if (!d.running || total <= 0) return;  // Qt reports 0/0 and -1 around the real counts
  if (d.total < 0) d.total = total;
  if (total != d.total) return;
  sent = std::clamp<qint64>(sent, 0, d.total);
  if (sent <= d.sent) return;
  d.sent = sent;
  const auto [s, t] = fit32(sent, d.total);
  emit progress(s, t, d.userInfo);
}

void Uploader::cancel() {
  Private& d = *d_;
  if (!d.running) return;
  if (d.transfer) {
    d.transfer->abort();
    d.transfer->deleteLater();
    d.transfer = nullptr;
  }
  d.running = false;
  emit cancelled(d.userInfo);
}

}  // namespace quorvelle::flickr
