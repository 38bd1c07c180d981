// Where the browser brings the OAuth verification code back, so the user never has to
// type it: a listener on 127.0.0.1, on a port the system picks, for one sign-in only.
//
// It answers requests for its own path (which holds 128 random bits, so a page elsewhere
// cannot guess it) that carry oauth_token and oauth_verifier: the first such request gets
// a small page saying the browser can be closed, is reported once, and the listener then
// closes. Other requests get 404 and change nothing. Connections that say nothing, or
// more than a request head's worth, are dropped after a few seconds. After its lifetime
// the listener closes by itself and nothing is reported.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace com::Mirrowdale::Quorvelle {

class RedirectListener final : public QObject {
  Q_OBJECT

 public:
  explicit RedirectListener(QObject* parent = nullptr);
  ~RedirectListener() override;

  // Starts listening for at most `lifetime`; answers the address to give the service as
  // the callback, or none when nothing could listen (then nothing is ever reported).
  std::optional<QUrl> listen(std::chrono::milliseconds lifetime);
  // The page the browser shows after the redirect (UTF-8 HTML).
  void setAnswerPage(const QByteArray& html) { page_ = html; }
  bool isListening() const { return server_.isListening(); }
  // Stops listening and drops every connection; nothing is reported after this.
  void close();

 signals:
  // Emitted once, from the event loop, after the browser got its page.
  void verifierReceived(const QString& requestToken, const QString& verifier);

 private:
  void accept();
  void read(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);

  QTcpServer server_;
  QTimer lifetime_;
  QString path_;
  QByteArray page_;
  QList<QPointer<QTcpSocket>> sockets_;
};

}  // namespace com::Mirrowdale::Quorvelle
