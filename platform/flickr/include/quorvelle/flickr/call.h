// Signed, asynchronous method calls to the service, one at a time per Call object.
//
// Every start() ends in exactly one report, finished or failed, emitted on the thread the
// Call lives on (the main thread in the application). Reports are never emitted from
// inside start(); a failure found before sending (an absent argument value, see
// arguments.h) is reported from the event loop like any other.
//
// Calls are sent as POST so that tokens never appear in an address. Read-only methods
// (checkToken, getFrob, photosets.getList, people.getUploadStatus) are retried on transient
// failures with bounded exponential backoff; nothing else is ever repeated.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

#include "quorvelle/flickr/context.h"
#include "quorvelle/flickr/export.h"
#include "quorvelle/flickr/response.h"

namespace quorvelle::flickr {

class QUORVELLE_FLICKR_EXPORT Call final : public QObject {
  Q_OBJECT

 public:
  // context must outlive the call; its token, endpoints and transfer options are read at
  // each start().
  explicit Call(Context* context, QObject* parent = nullptr);
  ~Call() override;  // a call in flight is dropped without a report

  // A value kept for the caller (the window keeps its request tag here), read back
  // unchanged; start() and the reports leave it alone.
  void setUserInfo(const QVariant& userInfo);
  QVariant userInfo() const;

  // Starts method with arguments (see arguments.h). A call still in flight is cancelled
  // first, and reports as cancel() says.
  void start(const QString& method, const QVariantList& arguments = {});

  // Stops the call in flight, which then reports failed(errc::cancelled) before cancel()
  // returns. With no call in flight nothing happens and nothing is reported.
  void cancel();

  bool isRunning() const;

  // Whether a failed attempt of method may be repeated.
  static bool isRetrySafe(const QString& method);

 signals:
  void finished(quorvelle::flickr::Call* call, const quorvelle::flickr::Response& response);
  // code: the service's error code (>= 0) or one of errc (< 0); detail: readable text, or
  // a null QString when there is nothing to add.
  void failed(quorvelle::flickr::Call* call, int code, const QString& detail);
  void progress(quorvelle::flickr::Call* call, qint64 done, qint64 total);

 private:
  struct Private;
  std::unique_ptr<Private> d_;

  void sendAttempt();
  void attemptEnded(quint64 generation, const Failure* failure, const Response* response,
                    int httpStatus);
  void reportFailure(const Failure& failure);
};

}  // namespace quorvelle::flickr
