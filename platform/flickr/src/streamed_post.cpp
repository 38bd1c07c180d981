#include "streamed_post.h"

#include <QSslSocket>

#include <algorithm>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>


#include "quorvelle/flickr/error_codes.h"
#include "transport.h"

namespace quorvelle::flickr::internal {

namespace {

// The file is read in pieces of this size, and no more is written while this much waits in
// the socket's buffers: enough for the line never to run dry, little enough to keep memory
// flat.
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qint64 kBufferedBytes = 1024 * 1024;
// An answer's status line and headers; the service's are well under a kilobyte.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Progress is passed on at most this often (and always at its start and end).
constexpr qint64 kProgressIntervalMs = 50;

// The texts are the calls' own (reply_outcome.h), whichever layer noticed the failure.
Failure socketFailure(QAbstractSocket::SocketError error) {
  using S = QAbstractSocket;
  using R = QNetworkReply;
  switch (error) {
    case S::ConnectionRefusedError:
      return networkFailure(R::ConnectionRefusedError);
    case S::RemoteHostClosedError:
      return networkFailure(R::RemoteHostClosedError);
    case S::HostNotFoundError:
      return networkFailure(R::HostNotFoundError);
    case S::SocketTimeoutError:
      return networkFailure(R::TimeoutError);
    case S::NetworkError:
      return networkFailure(R::TemporaryNetworkFailureError);
    case S::SslHandshakeFailedError:
    case S::SslInternalError:
    case S::SslInvalidUserDataError:
      return networkFailure(R::SslHandshakeFailedError);
    case S::ProxyConnectionRefusedError:
    case S::ProxyConnectionClosedError:
    case S::ProxyConnectionTimeoutError:
    case S::ProxyNotFoundError:
    case S::ProxyProtocolError:
    case S::ProxyAuthenticationRequiredError:
      return networkFailure(R::ProxyConnectionRefusedError);
    default:
      return {errc::network,
              QStringLiteral("network failure (socket code %1)").arg(static_cast<int>(error))};
  }
}

Failure brokenProtocol() { return networkFailure(QNetworkReply::ProtocolFailure); }

QByteArray hostHeader(const QUrl& url) {
  QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
  if (host.contains(':')) host = '[' + host + ']';  // an IPv6 address
  if (url.port() != -1) host += ':' + QByteArray::number(url.port());
  return host;
}

QByteArray requestTarget(const QUrl& url) {
  QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
  if (target.isEmpty()) target = "/";
  if (url.hasQuery()) target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
  return target;
}

}  // namespace

StreamedPost::StreamedPost(std::chrono::milliseconds stall, std::chrono::milliseconds answerWait,
                           Exchange::Handlers handlers, QObject* parent)
    : QObject(parent),
      stall_(stall),
      answerWait_(answerWait),
      handlers_(std::move(handlers)) {
  watchdog_.setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this,
          [this] { fail(errc::timeout, QStringLiteral("the transfer stalled")); });
}

StreamedPost::~StreamedPost() { abort(); }

void StreamedPost::post(const QUrl& url, const QByteArray& contentType, QByteArray head,
                        std::unique_ptr<QFile> file, qint64 fileSize, QByteArray tail) {
  head_ = std::move(head);
  tail_ = std::move(tail);
  file_ = std::move(file);
  fileLeft_ = fileSize;
  bodyTotal_ = head_.size() + fileSize + tail_.size();
  requestHead_ = "POST " + requestTarget(url) + " HTTP/1.1\r\nHost: " + hostHeader(url) +
                 "\r\nUser-Agent: " + kUserAgent + "\r\nContent-Type: " + contentType +
                 "\r\nContent-Length: " + QByteArray::number(bodyTotal_) +
                 "\r\nConnection: close\r\n\r\n";
  requestHeadBytes_ = requestHead_.size();

  const bool secure = url.scheme() == u"https";
  const quint16 port = static_cast<quint16>(url.port(secure ? 443 : 80));
  if (secure) {
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(tlsConfiguration());
    // Only noted for the failure's detail; they are never ignored, so the handshake fails.
    connect(socket, &QSslSocket::sslErrors, this,
            [this](const QList<QSslError>& errors) { sslErrors_ += errors; });
    connect(socket, &QSslSocket::encrypted, this, &StreamedPost::onConnected);
    // Written through the socket: each time its buffers take some, more is written.
    connect(socket, &QSslSocket::bytesWritten, this, &StreamedPost::onWritten);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &StreamedPost::onWritten);
    socket_ = socket;
  } else {
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, &StreamedPost::onConnected);
  }
  connect(socket_, &QTcpSocket::readyRead, this, &StreamedPost::onReadable);
  connect(socket_, &QTcpSocket::errorOccurred, this, &StreamedPost::onSocketError);
  connect(socket_, &QTcpSocket::disconnected, this,
          [this] { onSocketError(QAbstractSocket::RemoteHostClosedError); });
  watchdog_.start(stall_);
  if (secure) {
    static_cast<QSslSocket*>(socket_.data())->connectToHostEncrypted(url.host(), port);
  } else {
    socket_->connectToHost(url.host(), port);
  }
}

void StreamedPost::abort() {
  finished_ = true;
  watchdog_.stop();
  file_.reset();
  writable_.reset();  // before its connection closes
  if (QTcpSocket* socket = socket_) {
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
}

qint64 StreamedPost::pendingBytes() const {
  if (auto* secure = qobject_cast<QSslSocket*>(socket_.data()))
    return secure->bytesToWrite() + secure->encryptedBytesToWrite();
  return 0;  // plain connections are written directly: what is handed over has gone
}

void StreamedPost::onConnected() {
  if (finished_) return;
  connected_ = true;
  if (qobject_cast<QSslSocket*>(socket_.data())) {
    pump();
    return;
  }
  writable_ = std::make_unique<QSocketNotifier>(socket_->socketDescriptor(), QSocketNotifier::Write);
  writable_->setEnabled(false);
  connect(writable_.get(), &QSocketNotifier::activated, this, &StreamedPost::onWritten);
  onWritten();
}

QByteArray StreamedPost::nextPiece() {
  if (!requestHead_.isEmpty()) {
    QByteArray piece = requestHead_ + head_;
    requestHead_.clear();
    head_.clear();
    return piece;
  }
  if (fileLeft_ > 0) {
    QByteArray piece(std::min(kPieceBytes, fileLeft_), Qt::Uninitialized);
    const qint64 n = file_->read(piece.data(), piece.size());
    if (n <= 0) {
      fail(errc::network, QStringLiteral("the photo's file could not be read to its end"));
      return {};
    }
    piece.truncate(n);
    fileLeft_ -= n;
    return piece;
  }
  file_.reset();
  return std::exchange(tail_, QByteArray());
}

void StreamedPost::pump() {
  if (auto* secure = qobject_cast<QSslSocket*>(socket_.data())) {
    while (!finished_ && pendingBytes() < kBufferedBytes) {
      const QByteArray piece = nextPiece();
      if (piece.isEmpty()) return;
      secure->write(piece);
      handedOver_ += piece.size();
    }
    return;
  }
  // A plain connection is written here rather than through the socket's buffer: when the
  // service answers and closes while the body is still going out (a refusal), a write the
  // socket makes itself fails and closes the connection, and the answer waiting in it is
  // lost. Written directly, a failed write leaves the connection to be read to its end.
  const int fd = static_cast<int>(socket_->socketDescriptor());
  while (!finished_ && !writeClosed_) {
    if (outgoingAt_ >= outgoing_.size()) {
      outgoing_ = nextPiece();
      outgoingAt_ = 0;
      if (outgoing_.isEmpty()) break;
    }
    const ssize_t n = ::send(fd, outgoing_.constData() + outgoingAt_,
                             static_cast<size_t>(outgoing_.size() - outgoingAt_),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outgoingAt_ += n;
      handedOver_ += n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      writable_->setEnabled(true);
      return;
    } else {
      // The service has closed its side; its answer, if any, is read as it comes.
      writeClosed_ = true;
    }
  }
  if (writable_) writable_->setEnabled(false);
}

void StreamedPost::onWritten() {
  // The handshake writes too; the request waits for the connection to be secure.
  if (finished_ || !connected_) return;
  readAhead();
  if (finished_) return;
  pump();
  if (finished_) return;
  // What has left for the network: given to the socket and no longer waiting in its buffers
  // (the encrypted buffer counts a little more than it holds of the body; that only errs
  // low).
  const qint64 sent =
      std::clamp<qint64>(handedOver_ - pendingBytes() - requestHeadBytes_, 0, bodyTotal_);
  const bool allSent = sent == bodyTotal_;
  // Once the body is out the service may think before it answers.
  watchdog_.start(allSent && !haveHead_ ? answerWait_ : stall_);
  if (sent <= reported_) return;
  if (reported_ >= 0 && !allSent && sinceReport_.elapsed() < kProgressIntervalMs) return;
  sinceReport_.start();
  reported_ = sent;
  if (handlers_.uploadProgress) handlers_.uploadProgress(sent, bodyTotal_);
}

// A secure connection cannot be written past its socket, so there a failed write can still
// lose an answer the service sent just before it closed. Whenever something has come back
// while the body is still going out, it is read before anything more is written: that
// narrows the window, it cannot close it.
void StreamedPost::readAhead() {
  if (haveHead_ || !qobject_cast<QSslSocket*>(socket_.data())) return;
  pollfd waiting{static_cast<int>(socket_->socketDescriptor()), POLLIN | POLLRDHUP, 0};
  if (waiting.fd < 0 || ::poll(&waiting, 1, 0) <= 0) return;
  // Reading may end the connection; what that reports is taken up below, not in between.
  draining_ = true;
  socket_->waitForReadyRead(0);
  draining_ = false;
  if (finished_ || !socket_) return;
  onReadable();
  if (!finished_ && socket_ && socket_->state() != QAbstractSocket::ConnectedState)
    onSocketError(socket_->error());
}

void StreamedPost::onReadable() {
  if (finished_ || !socket_) return;
  received_ += socket_->readAll();
  if (draining_) return;  // readAhead takes it from here
  watchdog_.start(stall_);
  // However the answer is framed, this much unread means it is not one of the service's.
  if (received_.size() > kMaxHeadBytes + 2 * kMaxAnswerBytes) {
    fail(errc::malformedAnswer, QStringLiteral("the answer is too large"));
    return;
  }
  if (!haveHead_ && !parseHead()) return;
  if (finished_) return;
  if (bodyComplete()) finishWithAnswer();
}

// The status line and headers, once all of them are in; skips interim (1xx) answers.
bool StreamedPost::parseHead() {
  for (;;) {
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0) {
      if (received_.size() > kMaxHeadBytes)
        fail(errc::malformedAnswer, QStringLiteral("the answer's headers are too long"));
      return false;
    }
    const QList<QByteArray> lines = received_.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool number = false;
    const int status = statusLine.value(1).toInt(&number);
    if (!statusLine.first().startsWith("HTTP/1.") || !number || status < 100 || status > 999) {
      fail(brokenProtocol());
      return false;
    }
    received_.remove(0, end + 4);
    if (status < 200) continue;

    status_ = status;
    reason_ = QString::fromLatin1(lines.first().trimmed().split(' ').mid(2).join(' '));
    bool chunked = false;
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray& line = lines[i];
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "date") {
        date_ = value;
      } else if (name == "retry-after") {
        retryAfter_ = value;
      } else if (name == "transfer-encoding") {
        chunked = value.toLower().contains("chunked");
      } else if (name == "content-length") {
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < 0) {
          fail(brokenProtocol());
          return false;
        }
        length = n;
      }
    }
    if (chunked) {
      framing_ = Framing::Chunked;
    } else if (status == 204 || status == 304) {
      framing_ = Framing::Length;
      contentLength_ = 0;
    } else if (length) {
      framing_ = Framing::Length;
      contentLength_ = *length;
      if (contentLength_ > kMaxAnswerBytes) {
        fail(errc::malformedAnswer, QStringLiteral("the answer is too large"));
        return false;
      }
    } else {
      framing_ = Framing::UntilClose;
    }
    haveHead_ = true;
    return true;
  }
}

bool StreamedPost::bodyComplete() {
  switch (framing_) {
    case Framing::Length:
      if (received_.size() < contentLength_) return false;
      body_ = received_.left(contentLength_);
      return true;
    case Framing::UntilClose:
      if (received_.size() > kMaxAnswerBytes)
        fail(errc::malformedAnswer, QStringLiteral("the answer is too large"));
      return false;
    case Framing::Chunked:
      for (;;) {
        const qsizetype lineEnd = received_.indexOf("\r\n", chunkedAt_);
        if (lineEnd < 0) return false;
        QByteArray sizeText = received_.mid(chunkedAt_, lineEnd - chunkedAt_);
        if (const qsizetype ext = sizeText.indexOf(';'); ext >= 0) sizeText.truncate(ext);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
          fail(brokenProtocol());
          return false;
        }
        if (body_.size() + size > kMaxAnswerBytes) {
          fail(errc::malformedAnswer, QStringLiteral("the answer is too large"));
          return false;
        }
        if (size == 0) {
          // The last piece; the answer ends at the blank line after any trailers.
          if (received_.mid(lineEnd + 2, 2) == "\r\n") return true;
          return received_.indexOf("\r\n\r\n", lineEnd) >= 0;
        }
        if (received_.size() < lineEnd + 2 + size + 2) return false;
        body_ += received_.mid(lineEnd + 2, size);
        chunkedAt_ = lineEnd + 2 + size + 2;
      }
    case Framing::Unknown:
      return false;
  }
  return false;
}

void StreamedPost::onSocketError(QAbstractSocket::SocketError error) {
  if (finished_ || !socket_ || draining_) return;
  // Whatever arrived before the connection ended may complete the answer.
  onReadable();
  if (finished_) return;
  if (haveHead_ && framing_ == Framing::UntilClose &&
      error == QAbstractSocket::RemoteHostClosedError) {
    body_ = received_;
    finishWithAnswer();
    return;
  }
  Failure failure = socketFailure(error);
  if (failure.code == errc::tls && !sslErrors_.isEmpty())
    failure.detail = certificateRefusal(sslErrors_);
  fail(failure);
}

void StreamedPost::finishWithAnswer() {
  ReplyOutcome outcome;
  outcome.httpStatus = status_;
  outcome.clockSkew = clockSkewOf(date_);
  outcome.retryAfter = retryAfterOf(retryAfter_);
  if (!takeErrorStatus(outcome, reason_, body_)) {
    outcome.ok = true;
    outcome.body = body_;
  }
  finish(outcome);
}

void StreamedPost::fail(int code, const QString& detail) {
  ReplyOutcome outcome;
  outcome.httpStatus = haveHead_ ? status_ : 0;
  outcome.clockSkew = clockSkewOf(date_);
  outcome.retryAfter = retryAfterOf(retryAfter_);
  outcome.failure = {code, detail};
  finish(outcome);
}

void StreamedPost::finish(const ReplyOutcome& outcome) {
  if (finished_) return;
  abort();
  // The handler may abandon this object (and schedule its deletion); touch nothing after.
  if (handlers_.done) {
    auto done = handlers_.done;
    done(outcome);
  }
}

}  // namespace quorvelle::flickr::internal
