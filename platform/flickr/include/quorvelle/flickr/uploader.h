// Uploads one photo file at a time, streamed from disk (memory use does not grow with the
// file's size), with the account's token from the context.
//
// After start() answered true there is progress, then exactly one of completed, failed or
// cancelled, all emitted on the thread the uploader lives on. An upload is never retried:
// the service may already have the photo.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

#include "quorvelle/flickr/context.h"
#include "quorvelle/flickr/export.h"

namespace quorvelle::flickr {

class QUORVELLE_FLICKR_EXPORT Uploader final : public QObject {
  Q_OBJECT

 public:
  explicit Uploader(Context* context, QObject* parent = nullptr);
  ~Uploader() override;  // an upload in flight is dropped without a report

  // Starts uploading the file at path with photoInfo: Flickr's upload arguments (title,
  // description, tags, is_public, is_friend, is_family, safety_level, content_type,
  // hidden, ...), values as text. Answers false, with nothing reported, when the file
  // cannot be read, an argument is unusable (bad name, reserved name, value that is not
  // text or a number), the service address is not valid, or an upload is in flight.
  bool start(const QString& path, const QVariantMap& photoInfo, const QVariant& userInfo = {});

  // Stops the upload in flight and closes its connection; it reports cancelled before
  // cancel() returns. With no upload in flight nothing happens and nothing is reported.
  void cancel();

  bool isRunning() const;

 signals:
  // Bytes of the request sent so far and in all; never decreasing, and the last report
  // before completed has sent == total. Amounts above 4 GiB are scaled down together so
  // they fit the 32-bit counts.
  void progress(quint32 sent, quint32 total, const QVariant& userInfo);
  void completed(const QString& photoId, const QVariant& userInfo);
  // code: the service's error code (>= 0) or one of errc (< 0).
  void failed(int code, const QString& detail, const QVariant& userInfo);
  void cancelled(const QVariant& userInfo);

 private:
  struct Private;
  std::unique_ptr<Private> d_;

  void onProgress(qint64 sent, qint64 total);
};

}  // namespace quorvelle::flickr
