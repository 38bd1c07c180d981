#include "RedirectListener.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <array>

namespace com::Mirrowdale::Quorvelle {

namespace {

// A request head is a line and a few headers; a browser's fits easily.
constexpr qsizetype kMaxHead = 16 * 1024;
// A connection that has not sent its whole head by then is not the redirect. Browsers also
// open spare connections they may never use; those go the same way.
constexpr int kConnectionTimeoutMs = 5000;
const char* const kHeadProperty = "quorvelleRequestHead";

QString randomPathPart() {
  std::array<quint32, 4> bits{};
  QRandomGenerator::system()->fillRange(bits.data(), bits.size());
  QString hex;
  for (quint32 word : bits) hex += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
  return hex;
}

}  // namespace

RedirectListener::RedirectListener(QObject* parent) : QObject(parent) {
  lifetime_.setSingleShot(true);
  connect(&lifetime_, &QTimer::timeout, this, &RedirectListener::close);
  connect(&server_, &QTcpServer::newConnection, this, &RedirectListener::accept);
}

RedirectListener::~RedirectListener() { close(); }

std::optional<QUrl> RedirectListener::listen(std::chrono::milliseconds lifetime) {
  close();
  // Loopback only: the redirect comes from the user's own browser on this machine.
  if (!server_.listen(QHostAddress::LocalHost, 0)) return std::nullopt;
  path_ = QStringLiteral("/quorvelle/") + randomPathPart();
  lifetime_.start(lifetime);
  QUrl address;
  address.setScheme(QStringLiteral("http"));
  address.setHost(QStringLiteral("127.0.0.1"));
  address.setPort(server_.serverPort());
  address.setPath(path_);
  return address;
}

void RedirectListener::close() {
  lifetime_.stop();
  server_.close();
  for (const QPointer<QTcpSocket>& socket : std::as_const(sockets_)) {
    if (!socket) continue;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  sockets_.clear();
}

void RedirectListener::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Owned by the listener from here on, not by the server, so closing the server leaves
    // the browser's answer being written.
    socket->setParent(this);
    sockets_.append(socket);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
  }
}

void RedirectListener::read(QTcpSocket* socket) {
  QByteArray head = socket->property(kHeadProperty).toByteArray() + socket->readAll();
  if (head.size() > kMaxHead) {
    answer(socket, QByteArrayLiteral("431 Request Header Fields Too Large"), {});
    return;
  }
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    socket->setProperty(kHeadProperty, head);
    return;
  }
  socket->setProperty(kHeadProperty, QByteArray());
  socket->disconnect(this);  // one request per connection

  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  if (requestLine.size() != 3 || requestLine.at(0) != "GET" || !requestLine.at(1).startsWith('/')) {
    answer(socket, QByteArrayLiteral("400 Bad Request"), {});
    return;
  }
  const QUrl target = QUrl::fromEncoded(QByteArrayLiteral("http://127.0.0.1") + requestLine.at(1),
                                        QUrl::StrictMode);
  const QUrlQuery query(target);
  const QString token = query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded);
  const QString verifier =
      query.queryItemValue(QStringLiteral("oauth_verifier"), QUrl::FullyDecoded);
  if (!target.isValid() || target.path() != path_ || token.isEmpty() || verifier.isEmpty()) {
    answer(socket, QByteArrayLiteral("404 Not Found"), {});
    return;
  }

  // The one request this listener was for: the page goes out, everything else closes.
  sockets_.removeAll(socket);
  answer(socket, QByteArrayLiteral("200 OK"), page_);
  close();
  QTimer::singleShot(0, this, [this, token, verifier] { emit verifierReceived(token, verifier); });
}

void RedirectListener::answer(QTcpSocket* socket, const QByteArray& status,
                              const QByteArray& body) {
  socket->disconnect(this);
  QByteArray reply = QByteArrayLiteral("HTTP/1.1 ") + status +
                     QByteArrayLiteral(
                         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                         "Connection: close\r\nContent-Length: ") +
                     QByteArray::number(body.size()) + QByteArrayLiteral("\r\n\r\n") + body;
  socket->write(reply);
  // Closes once the answer is written.
  socket->disconnectFromHost();
}

}  // namespace com::Mirrowdale::Quorvelle
