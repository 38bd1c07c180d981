// Failures that need no service: a closed port, a peer that does not speak TLS, calls
// refused before sending, and uploads that cannot start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "flickr_test_support.h"
#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"
#include "test_support.h"

using namespace quorvelle::flickr;
using namespace quorvelle::flickr::test;

namespace {

constexpr auto kToken = "72157-SECRET-TOKEN";

std::unique_ptr<Context> closedPortContext() {
  ensureApplication();
  auto context = std::make_unique<Context>(kApiKey, kSecret);  // the closed port from the test main
  context->setToken(QString::fromUtf8(kToken));
  TransferOptions options;
  options.retry.initialDelay = std::chrono::milliseconds(5);
  options.retry.maxDelay = std::chrono::milliseconds(20);
  options.stallTimeout = std::chrono::milliseconds(10000);
  context->setTransferOptions(options);
  return context;
}

void expectNothingSecretIn(const QString& detail) {
  EXPECT_FALSE(detail.contains(u"127.0.0.1")) << detail.toStdString();
  EXPECT_FALSE(detail.contains(u"services")) << detail.toStdString();
  EXPECT_FALSE(detail.contains(QString::fromUtf8(kToken))) << detail.toStdString();
  EXPECT_FALSE(detail.contains(kSecret)) << detail.toStdString();
}

}  // namespace

TEST(FlickrLocalFailures, ClosedPortGivesOneNetworkFailureForReadsAndWrites) {
  auto context = closedPortContext();
  for (const char* method : {"flickr.people.getUploadStatus", "flickr.photosets.create"}) {
    SCOPED_TRACE(method);
    Call call(context.get());
    CallReports reports(call);
    call.setUserInfo(QStringLiteral("tag"));
    call.start(QString::fromUtf8(method), {QStringLiteral("auth"), nullMarker()});
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
    settle();
    ASSERT_EQ(reports.count(), 1);
    ASSERT_EQ(reports.failures.size(), 1);
    EXPECT_EQ(reports.failures[0].code, errc::network);
    EXPECT_EQ(reports.userInfoAtReport[0], QVariant(QStringLiteral("tag")));
    expectNothingSecretIn(reports.failures[0].detail);
    EXPECT_FALSE(call.isRunning());
  }
}

TEST(FlickrLocalFailures, PeerThatDoesNotSpeakTlsGivesTlsFailure) {
  ensureApplication();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      socket->write(QByteArray(512, 'Z') + "\r\n\r\nnot a handshake\r\n");
      socket->flush();
    }
  });
  QUrl base(QStringLiteral("https://127.0.0.1"));
  base.setPort(server.serverPort());
  Context context(kApiKey, kSecret, Endpoints::fromBase(base));
  context.setToken(QString::fromUtf8(kToken));

  Call call(&context);
  CallReports reports(call);
  call.start(QStringLiteral("flickr.auth.getToken"), {QStringLiteral("frob"), QStringLiteral("1-2")});
  ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
  settle();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.count(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::tls);
  expectNothingSecretIn(reports.failures[0].detail);
}

TEST(FlickrLocalFailures, AbsentValueFailsBeforeSendingAndNeverInsideStart) {
  auto context = closedPortContext();
  Call call(context.get());
  CallReports reports(call);
  // A missing nsid: had anything been sent, the closed port would give a network failure.
  call.start(QStringLiteral("flickr.photosets.getList"),
             {QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), QVariant()});
  EXPECT_EQ(reports.count(), 0) << "reported from inside start()";
  EXPECT_TRUE(call.isRunning());
  ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
  settle();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.count(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::invalidArgument);
  EXPECT_TRUE(reports.failures[0].detail.contains(u"user_id"));
}

TEST(FlickrLocalFailures, CancelReportsOnlyWhenSomethingRuns) {
  auto context = closedPortContext();
  Call call(context.get());
  CallReports reports(call);
  call.cancel();
  settle();
  EXPECT_EQ(reports.count(), 0);

  // The refused call is cancelled before its report: the cancel is its one report.
  call.start(QStringLiteral("flickr.auth.getFrob"));
  call.cancel();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::cancelled);
  call.cancel();
  settle(300);
  EXPECT_EQ(reports.count(), 1);

  Uploader uploader(context.get());
  UploadReports uploads(uploader);
  uploader.cancel();
  settle();
  EXPECT_EQ(uploads.ends(), 0);
  EXPECT_TRUE(uploads.progress.isEmpty());
}

TEST(FlickrLocalFailures, UploadDoesNotStartForWhatItCannotSend) {
  auto context = closedPortContext();
  const auto dir = quorvelle::test::makeTempDir("upload");
  const QString photo = QString::fromStdString((dir / "photo.jpg").string());
  {
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xd8\xff\xe0 not much of a jpeg");
  }
  const QString locked = QString::fromStdString((dir / "locked.jpg").string());
  QFile::copy(photo, locked);
  ::chmod(locked.toLocal8Bit().constData(), 0);

  struct Row {
    const char* name;
    QString path;
    QVariantMap info;
    bool skip;
  } rows[] = {
      {"missing file", photo + u".gone", {}, false},
      {"folder", QString::fromStdString(dir.string()), {}, false},
      {"unreadable file", locked, {}, geteuid() == 0},  // root reads anything
      {"reserved argument", photo, {{QStringLiteral("auth_token"), QStringLiteral("x")}}, false},
      {"absent value", photo, {{QStringLiteral("title"), QVariant()}}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.skip) continue;
    Uploader uploader(context.get());
    UploadReports reports(uploader);
    EXPECT_FALSE(uploader.start(row.path, row.info));
    EXPECT_FALSE(uploader.isRunning());
    settle(50);
    EXPECT_EQ(reports.ends(), 0);
  }

  // The readable file does start, and the closed port ends it with one failure.
  Uploader uploader(context.get());
  UploadReports reports(uploader);
  ASSERT_TRUE(uploader.start(photo, {{QStringLiteral("title"), QStringLiteral("x")}}));
  EXPECT_FALSE(uploader.start(photo, {})) << "a second upload while one runs";
  ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }));
  settle();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.ends(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::network);
  expectNothingSecretIn(reports.failures[0].detail);
}

// The sandbox answers a cut upload before it closes; a peer that just drops the connection
// half way is a fault only a bare socket shows. The network stack must not send the
// upload again on a new connection: the service may already hold the photo. (The stack may
// still open a connection it then sends nothing on, so what counts is a request arriving.)
TEST(FlickrLocalFailures, UploadDroppedHalfWayIsReportedOnceAndNotResent) {
  auto context = closedPortContext();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  int requests = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto* received = new qint64(0);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, received, &requests] {
        const qint64 n = socket->readAll().size();
        if (*received == 0 && n > 0) ++requests;
        *received += n;
        if (*received > 256 * 1024) socket->abort();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
        delete received;
        socket->deleteLater();
      });
    }
  });
  QUrl base(QStringLiteral("http://127.0.0.1"));
  base.setPort(server.serverPort());
  context->setEndpoints(Endpoints::fromBase(base));

  const auto dir = quorvelle::test::makeTempDir("drop");
  const QString photo = QString::fromStdString((dir / "photo.jpg").string());
  {
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4 * 1024 * 1024, 'x'));
  }
  Uploader uploader(context.get());
  UploadReports reports(uploader);
  ASSERT_TRUE(uploader.start(photo, {{QStringLiteral("title"), QStringLiteral("x")}}));
  ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }));
  settle(500);
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.ends(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::network) << reports.failures[0].detail.toStdString();
  EXPECT_EQ(requests, 1) << "the upload was sent again";
}

// The same for method calls that change state: a create whose answer never came may have
// been carried out.
TEST(FlickrLocalFailures, WriteCallDroppedBeforeItsAnswerIsNotResent) {
  auto context = closedPortContext();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  int requests = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto started = std::make_shared<bool>(false);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, started, &requests] {
        const QByteArray bytes = socket->readAll();
        if (!*started && !bytes.isEmpty()) ++requests;
        *started = true;
        if (bytes.contains("api_sig")) socket->abort();  // the whole request read
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  QUrl base(QStringLiteral("http://127.0.0.1"));
  base.setPort(server.serverPort());
  context->setEndpoints(Endpoints::fromBase(base));

  for (const char* method : {"flickr.photosets.create", "flickr.auth.getToken", "flickr.photosets.addPhoto"}) {
    SCOPED_TRACE(method);
    requests = 0;
    Call call(context.get());
    CallReports reports(call);
    call.start(QString::fromUtf8(method), {QStringLiteral("title"), QStringLiteral("t")});
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
    settle(300);
    ASSERT_EQ(reports.failures.size(), 1);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.failures[0].code, errc::network);
    EXPECT_EQ(requests, 1) << "the call was sent again";
  }
}

// An answer far larger than any of the service's (a wrong server, a captive portal) is
// refused while it arrives instead of being read into memory whole.
TEST(FlickrLocalFailures, OversizedAnswerIsRefusedAsMalformed) {
  auto context = closedPortContext();
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 40000000\r\n\r\n"
                      "<rsp stat=\"ok\"><frob>");
        socket->write(QByteArray(20 * 1024 * 1024, '7'));
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  QUrl base(QStringLiteral("http://127.0.0.1"));
  base.setPort(server.serverPort());
  context->setEndpoints(Endpoints::fromBase(base));

  Call call(context.get());
  CallReports reports(call);
  call.start(QStringLiteral("flickr.auth.getToken"), {QStringLiteral("frob"), QStringLiteral("1")});
  ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }));
  settle();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.count(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::malformedAnswer) << reports.failures[0].detail.toStdString();
}

// A peer that reads an upload's whole request and then closes without a word, politely or
// by a reset. The body is small enough to sit in the connection's buffers at once, so all
// of it counts as sent before the peer goes: the failure must come at once instead of after
// the wait for an answer, and the upload must not go out again on a new connection.
TEST(FlickrLocalFailures, UploadClosedAfterItsWholeBodyFailsAtOnceAndIsNotResent) {
  auto context = closedPortContext();
  TransferOptions options = context->transferOptions();
  options.answerTimeout = std::chrono::milliseconds(60000);
  context->setTransferOptions(options);
  const auto dir = quorvelle::test::makeTempDir("closed");
  const QString photo = QString::fromStdString((dir / "photo.jpg").string());
  {
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(20 * 1024, 'x'));
  }
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(
            socket, &QTcpSocket::readyRead, socket, [socket, request, reset, &requests] {
              const QByteArray bytes = socket->readAll();
              if (request->isEmpty() && !bytes.isEmpty()) ++requests;
              *request += bytes;
              const qsizetype headerEnd = request->indexOf("\r\n\r\n");
              if (headerEnd < 0) return;
              const qsizetype at = request->toLower().indexOf("content-length:");
              if (at < 0) return;
              const qsizetype lineEnd = request->indexOf("\r\n", at);
              const qint64 length = request->mid(at + 15, lineEnd - at - 15).trimmed().toLongLong();
              if (request->size() < headerEnd + 4 + length) return;
              if (reset) {
                socket->abort();
              } else {
                socket->disconnectFromHost();
              }
            });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
    QUrl base(QStringLiteral("http://127.0.0.1"));
    base.setPort(server.serverPort());
    context->setEndpoints(Endpoints::fromBase(base));

    Uploader uploader(context.get());
    UploadReports reports(uploader);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(uploader.start(photo, {{QStringLiteral("title"), QStringLiteral("x")}}));
    ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }, 70000));
    const qint64 elapsed = clock.elapsed();
    settle(500);
    EXPECT_LT(elapsed, 5000) << "the failure waited for an answer that could not come";
    ASSERT_EQ(reports.failures.size(), 1);
    EXPECT_EQ(reports.ends(), 1);
    EXPECT_EQ(reports.failures[0].code, errc::network) << reports.failures[0].detail.toStdString();
    EXPECT_TRUE(reports.failures[0].detail.contains(u"closed"))
        << reports.failures[0].detail.toStdString();
    expectNothingSecretIn(reports.failures[0].detail);
    EXPECT_EQ(requests, 1) << "the upload was sent again";
    EXPECT_FALSE(uploader.isRunning());
  }
}
