// How an upload reads the service's answer, against a bare peer that answers in each of the
// ways HTTP/1.1 allows: the sandbox always sends a length, the live service need not.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "flickr_test_support.h"
#include "quorvelle/flickr/error_codes.h"
#include "test_support.h"

using namespace quorvelle::flickr;
using namespace quorvelle::flickr::test;

namespace {

constexpr char kPhotoAnswer[] = "<?xml version=\"1.0\"?>\n<rsp stat=\"ok\"><photoid>4242</photoid></rsp>\n";

// A peer that reads one request and answers it in pieces, a little apart, so that an answer
// arrives split wherever a piece ends. It answers once the whole request is in, or, with
// early set, as soon as the request's headers are (the body still coming).
class AnsweringPeer {
 public:
  AnsweringPeer(QList<QByteArray> pieces, bool closeAfter, bool early = false) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this, pieces, closeAfter, early] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket, request, answered, pieces, closeAfter, early] {
          *request += socket->readAll();
          received = *request;
          if (*answered || !requestIsIn(*request, early)) return;
          *answered = true;
          for (qsizetype i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            QTimer::singleShot(30 * static_cast<int>(i), socket, [socket, piece = pieces[i], last, closeAfter] {
              socket->write(piece);
              if (last && closeAfter) socket->disconnectFromHost();
            });
          }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QUrl base() const {
    QUrl url(QStringLiteral("http://127.0.0.1"));
    url.setPort(server_.serverPort());
    return url;
  }

  int connections = 0;
  QByteArray received;

 private:
  static bool requestIsIn(const QByteArray& request, bool early) {
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    if (early) return true;
    const qsizetype at = request.toLower().indexOf("content-length:");
    const qsizetype lineEnd = request.indexOf("\r\n", at);
    const qint64 length = request.mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
    return request.size() >= headEnd + 4 + length;
  }

  QTcpServer server_;
};

QByteArray withLength(const QByteArray& head, const QByteArray& body) {
  return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QString writePhoto(const std::filesystem::path& dir, qint64 bytes) {
  const QString photo = QString::fromStdString((dir / "photo.jpg").string());
  QFile f(photo);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray content(bytes, Qt::Uninitialized);
  for (qint64 i = 0; i < bytes; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
  f.write(content);
  return photo;
}

std::unique_ptr<Context> contextFor(const QUrl& base) {
  ensureApplication();
  auto context = std::make_unique<Context>(kApiKey, kSecret, Endpoints::fromBase(base));
  context->setToken(QStringLiteral("72157-TOKEN"));
  return context;
}

}  // namespace

TEST(FlickrUploadAnswers, EveryWayOfFramingTheAnswerIsRead) {
  ensureApplication();
  const QByteArray xml = kPhotoAnswer;
  const struct {
    const char* name;
    QList<QByteArray> pieces;
    bool closeAfter;
  } rows[] = {
      {"a length, the body in two pieces",
       {withLength("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n", xml).chopped(xml.size() - 20), xml.mid(20)},
       false},
      {"chunked, split inside a size line, with an extension and a trailer",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1",
        "4;name=value\r\n" + xml.left(20) + "\r\n",
        QByteArray::number(xml.size() - 20, 16) + "\r\n" + xml.mid(20) + "\r\n0\r\nX-Trailer: 1\r\n",
        "\r\n"},
       false},
      {"no length: the body ends with the connection",
       {"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n" + xml.left(10), xml.mid(10)}, true},
      {"an interim 100 Continue first; header names in any case",
       {"HTTP/1.1 100 Continue\r\n\r\n",
        "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/xml\r\ncontent-length: " + QByteArray::number(xml.size()) +
            "\r\nX-Other: y\r\n\r\n" + xml},
       false},
  };
  const auto dir = quorvelle::test::makeTempDir("answers");
  const qint64 photoBytes = 3 * 1024 * 1024 + 17;
  const QString photo = writePhoto(dir, photoBytes);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AnsweringPeer peer(row.pieces, row.closeAfter);
    auto context = contextFor(peer.base());
    Uploader uploader(context.get());
    UploadReports reports(uploader);
    ASSERT_TRUE(uploader.start(photo, {{QStringLiteral("title"), QStringLiteral("x")}}));
    ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }));
    settle();
    ASSERT_EQ(reports.completed, QList<QString>{QStringLiteral("4242")})
        << (reports.failures.isEmpty() ? std::string() : reports.failures[0].detail.toStdString());
    EXPECT_EQ(reports.ends(), 1);
    EXPECT_EQ(peer.connections, 1);
    ASSERT_FALSE(reports.progress.isEmpty());
    EXPECT_EQ(reports.progress.last().first, reports.progress.last().second);
    // The request as it went out: its length holds, and the photo's bytes are in it whole.
    const qsizetype headEnd = peer.received.indexOf("\r\n\r\n");
    ASSERT_GT(headEnd, 0);
    EXPECT_TRUE(peer.received.startsWith("POST /services/upload/ HTTP/1.1\r\n"));
    EXPECT_EQ(peer.received.size() - headEnd - 4, reports.progress.last().second);
    QFile original(photo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(peer.received.contains(original.readAll()));
  }
}

TEST(FlickrUploadAnswers, AnswersThatEndTheUploadSayWhy) {
  ensureApplication();
  const QByteArray refusal =
      "<?xml version=\"1.0\"?>\n<rsp stat=\"fail\"><err code=\"6\" msg=\"Filesize was too large\" /></rsp>\n";
  const struct {
    const char* name;
    QList<QByteArray> pieces;
    bool early;
    bool closeAfter;
    int code;
    const char* detail;
  } rows[] = {
      // The service may refuse as soon as it has read the request's headers, and may close
      // the connection right after, with the body still coming (the close then resets it).
      {"the service's refusal before the body is in", {withLength("HTTP/1.1 200 OK\r\n", refusal)}, true,
       false, 6, "Filesize was too large"},
      {"the same, the connection closed after it", {withLength("HTTP/1.1 200 OK\r\n", refusal)}, true,
       true, 6, "Filesize was too large"},
      {"an error status with the service's own error", {withLength("HTTP/1.1 413 Too Large\r\n", refusal)},
       true, true, 6, "Filesize was too large"},
      {"an error status alone",
       {withLength("HTTP/1.1 503 Service Unavailable\r\nRetry-After: 5\r\n", "busy")}, false, false,
       errc::httpStatus, "503"},
      {"no HTTP status line", {"SSH-2.0-OpenSSH\r\n\r\n"}, false, false, errc::network, "protocol"},
      {"a chunk size that is no number", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
       false, false, errc::network, "protocol"},
      {"a length far beyond any answer", {"HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\n\r\n<rsp"}, false,
       false, errc::malformedAnswer, "too large"},
  };
  const auto dir = quorvelle::test::makeTempDir("refusals");
  const QString photo = writePhoto(dir, 8 * 1024 * 1024);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AnsweringPeer peer(row.pieces, row.closeAfter, row.early);
    auto context = contextFor(peer.base());
    Uploader uploader(context.get());
    UploadReports reports(uploader);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(uploader.start(photo, {{QStringLiteral("title"), QStringLiteral("x")}}));
    ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }));
    // Every one of these is final: none may wait for the stall watchdog.
    EXPECT_LT(clock.elapsed(), 10000);
    settle();
    ASSERT_EQ(reports.failures.size(), 1);
    EXPECT_EQ(reports.ends(), 1);
    EXPECT_EQ(reports.failures[0].code, row.code) << reports.failures[0].detail.toStdString();
    EXPECT_TRUE(reports.failures[0].detail.contains(QString::fromLatin1(row.detail)))
        << reports.failures[0].detail.toStdString();
    EXPECT_EQ(peer.connections, 1) << "the upload was sent again";
    EXPECT_FALSE(uploader.isRunning());
  }
}
