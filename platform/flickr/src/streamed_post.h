// One HTTP/1.1 POST whose body is a file between a head and a tail (a multipart form around a
// photo), written straight to a socket of its own. Uploads take this way rather than the
// network access manager: the manager hands a streamed body from this thread to its own in
// 16 KB pieces, one round trip each, which held an upload to two thirds of what the line
// carries. Here the file goes out in large writes, with at most a few of them waiting in
// the socket's buffers, so memory stays flat whatever the file's size.
//
// It reports as an Exchange does (exchange.h): progress, then done exactly once unless
// aborted, with the same watchdogs, answer bound and failure texts. A request is sent on a
// new connection and never a second time. An answer that comes before the body is all out
// (a refusal) ends the request with what it says.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QSslError>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

#include "exchange.h"

namespace quorvelle::flickr::internal {

class StreamedPost final : public QObject {
 public:
  StreamedPost(std::chrono::milliseconds stall, std::chrono::milliseconds answerWait,
               Exchange::Handlers handlers, QObject* parent);
  ~StreamedPost() override;

  // Sends head, the file's first fileSize bytes, then tail, as the body of a POST to url
  // (http or https). The file must be open for reading.
  void post(const QUrl& url, const QByteArray& contentType, QByteArray head,
            std::unique_ptr<QFile> file, qint64 fileSize, QByteArray tail);
  void abort();

 private:
  enum class Framing { Unknown, Length, Chunked, UntilClose };

  void onConnected();
  QByteArray nextPiece();
  void pump();
  void readAhead();
  void onWritten();
  void onReadable();
  void onSocketError(QAbstractSocket::SocketError error);
  bool parseHead();
  bool bodyComplete();
  void finish(const ReplyOutcome& outcome);
  void finishWithAnswer();
  void fail(int code, const QString& detail);
  void fail(const Failure& failure) { fail(failure.code, failure.detail); }
  qint64 pendingBytes() const;

  std::chrono::milliseconds stall_;
  std::chrono::milliseconds answerWait_;
  Exchange::Handlers handlers_;
  QTimer watchdog_;

  QPointer<QTcpSocket> socket_;
  QList<QSslError> sslErrors_;
  QByteArray requestHead_;
  QByteArray head_;
  QByteArray tail_;
  std::unique_ptr<QFile> file_;
  qint64 fileLeft_ = 0;
  qint64 bodyTotal_ = 0;
  qint64 requestHeadBytes_ = 0;
  qint64 handedOver_ = 0;  // request bytes given to the connection
  qint64 reported_ = -1;
  QElapsedTimer sinceReport_;
  bool connected_ = false;  // and secure, for https
  // A plain connection's writes: the piece going out, and a notifier for when more fits.
  QByteArray outgoing_;
  qsizetype outgoingAt_ = 0;
  std::unique_ptr<QSocketNotifier> writable_;
  bool writeClosed_ = false;

  // The answer as it arrives.
  QByteArray received_;
  bool haveHead_ = false;
  int status_ = 0;
  QString reason_;
  std::optional<QByteArray> date_;
  std::optional<QByteArray> retryAfter_;
  Framing framing_ = Framing::Unknown;
  qint64 contentLength_ = 0;
  QByteArray body_;
  qsizetype chunkedAt_ = 0;  // how far the chunked body in received_ is decoded
  bool finished_ = false;
  bool draining_ = false;  // readAhead is reading; what the socket reports waits for it
};

}  // namespace quorvelle::flickr::internal
