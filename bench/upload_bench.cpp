// Upload benchmark driver for scripts/bench.d/upload.
//
//   upload-bench token  --base URL --user NAME --password PASS
//       signs NAME in through the frob chain and prints the token
//   upload-bench upload --base URL --token TOKEN --file PATH
//       reads the account's upload status, as the window does first, then uploads PATH once
//       and prints "seconds=S rss-growth-kb=K photo=ID"
//
// The time runs from start() to the completed report; the memory figure is the largest
// resident size seen during the upload (sampled every 10 ms) minus the size just before it
// started.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>
#include <optional>

#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/call.h"
#include "quorvelle/flickr/uploader.h"

using namespace quorvelle::flickr;

namespace {

const QString kApiKey = QStringLiteral("a7c41b3e9d05f28c6e1b7a94d3c0f562");
const QString kSecret = QStringLiteral("b6e2d08a5f3c97d1");

qint64 residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

QString option(const QStringList& args, const char* name) {
  const qsizetype at = args.indexOf(QString::fromUtf8(name));
  return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

int fail(const char* what) {
  std::fprintf(stderr, "upload-bench: %s\n", what);
  return 1;
}

// Runs one call to its end; the answer, or a failure text in *why.
std::optional<Response> call(Context& context, const QString& method, const QVariantList& args,
                             QString* why) {
  Call c(&context);
  std::optional<Response> answer;
  bool done = false;
  QEventLoop loop;
  QObject::connect(&c, &Call::finished, [&](Call*, const Response& r) {
    answer = r;
    done = true;
    loop.quit();
  });
  QObject::connect(&c, &Call::failed, [&](Call*, int code, const QString& detail) {
    *why = QStringLiteral("%1 failed: %2 %3").arg(method).arg(code).arg(detail);
    done = true;
    loop.quit();
  });
  c.start(method, args);
  if (!done) loop.exec();
  return answer;
}

int printToken(const QStringList& args) {
  // The frob sign-in and its api_sig, as curl signs its upload beside ours.
  Context context(kApiKey, kSecret, Endpoints::fromBase(QUrl(option(args, "--base"))), AuthFlow::Legacy);
  QString why;
  const auto frob = call(context, QStringLiteral("flickr.auth.getFrob"), {}, &why);
  if (!frob) return fail(why.toUtf8().constData());
  const QString frobText = stringForKeyPath(frob->dictionary, u"frob.$");
  const auto login = context.loginUrl(frobText, QStringLiteral("write"), true);
  if (!login) return fail("no login address");

  // What the user's browser does on the authorisation page.
  QNetworkAccessManager network;
  QUrlQuery form;
  const auto field = [&](const char* name, const QString& value) {
    form.addQueryItem(QString::fromUtf8(name), QString::fromUtf8(QUrl::toPercentEncoding(value)));
  };
  field("login", login->query(QUrl::FullyEncoded));
  field("username", option(args, "--user"));
  field("password", option(args, "--password"));
  field("decision", QStringLiteral("authorize"));
  QUrl target = *login;
  target.setQuery(QString());
  QNetworkRequest request(target);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  // A browser set up to trust the benchmark's own authority (SSL_CERT_FILE), as the client is.
  if (target.scheme() == u"https" && !qgetenv("SSL_CERT_FILE").isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() +
                          QSslCertificate::fromPath(QString::fromLocal8Bit(qgetenv("SSL_CERT_FILE"))));
    request.setSslConfiguration(tls);
  }
  QNetworkReply* reply = network.post(request, form.query(QUrl::FullyEncoded).toUtf8());
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  reply->deleteLater();

  const auto token = call(context, QStringLiteral("flickr.auth.getToken"),
                          {QStringLiteral("frob"), frobText}, &why);
  if (!token) return fail(why.toUtf8().constData());
  std::printf("%s\n", stringForKeyPath(token->dictionary, u"auth.token.$").toUtf8().constData());
  return 0;
}

int uploadOnce(const QStringList& args) {
  // The frob sign-in and its api_sig, as curl signs its upload beside ours.
  Context context(kApiKey, kSecret, Endpoints::fromBase(QUrl(option(args, "--base"))), AuthFlow::Legacy);
  context.setToken(option(args, "--token"));
  // The window reads the account's upload status before every upload, in the same process
  // and over the same client; the upload is timed as it then runs. (That first request is
  // what sets up the client's trust, a once-per-process cost: with SSL_CERT_FILE set, as
  // here, it parses the system's certificate authorities.)
  QString why;
  if (!call(context, QStringLiteral("flickr.people.getUploadStatus"),
            {QStringLiteral("auth"), nullMarker()}, &why))
    return fail(why.toUtf8().constData());
  Uploader uploader(&context);
  QEventLoop loop;
  QString photo;
  const qint64 before = residentKb();
  qint64 peak = before;
  // Sampled on a timer rather than per progress report, so that measuring costs the
  // upload nothing noticeable.
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKb()); });
  sampler.start(10);
  QObject::connect(&uploader, &Uploader::completed, [&](const QString& id, const QVariant&) {
    photo = id;
    loop.quit();
  });
  QObject::connect(&uploader, &Uploader::failed, [&](int code, const QString& detail, const QVariant&) {
    why = QStringLiteral("upload failed: %1 %2").arg(code).arg(detail);
    loop.quit();
  });
  QElapsedTimer clock;
  clock.start();
  if (!uploader.start(option(args, "--file"), {{QStringLiteral("title"), QStringLiteral("bench")}}))
    return fail("the upload did not start");
  loop.exec();
  const double seconds = clock.nsecsElapsed() / 1e9;
  peak = std::max(peak, residentKb());
  if (photo.isEmpty()) return fail(why.toUtf8().constData());
  std::printf("seconds=%.4f rss-growth-kb=%lld photo=%s\n", seconds,
              static_cast<long long>(peak - before), photo.toUtf8().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() > 1 && args[1] == u"token") return printToken(args);
  if (args.size() > 1 && args[1] == u"upload") return uploadOnce(args);
  return fail("usage: upload-bench token|upload ...");
}
