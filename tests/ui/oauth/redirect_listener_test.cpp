// The one-time loopback listener that brings the browser's OAuth redirect back: only its
// own path with both values ends it, once; anything else is refused and changes nothing;
// its lifetime closes it without a report.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

#include "RedirectListener.h"
#include "controller_fixture.h"
#include "flickr_test_support.h"

namespace {

using com::Mirrowdale::Quorvelle::RedirectListener;
using quorvelle::flickr::test::waitUntil;

struct Answer {
  int status = 0;
  QByteArray body;
};

Answer get(const QUrl& url) {
  QNetworkAccessManager network;
  network.setProxy(QNetworkProxy::NoProxy);
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
  waitUntil([&] { return reply->isFinished(); }, 10000);
  return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

QUrl withQuery(QUrl url, const QString& path, const QList<std::pair<QString, QString>>& items) {
  if (!path.isNull()) url.setPath(path);
  QUrlQuery query;
  for (const auto& [name, value] : items) query.addQueryItem(name, value);
  url.setQuery(query);
  return url;
}

TEST(RedirectListener, OnlyItsOwnPathWithBothValuesEndsItOnce) {
  ui_test::application();
  RedirectListener listener;
  listener.setAnswerPage(QByteArrayLiteral("<p>You can close this window.</p>"));
  const auto address = listener.listen(std::chrono::minutes(1));
  ASSERT_TRUE(address.has_value());
  EXPECT_EQ(address->host(), QStringLiteral("127.0.0.1"));
  QSignalSpy received(&listener, &RedirectListener::verifierReceived);

  const struct {
    const char* name;
    QUrl url;
  } refused[] = {
      {"another path", withQuery(*address, QStringLiteral("/quorvelle/guess"),
                                 {{QStringLiteral("oauth_token"), QStringLiteral("t")},
                                  {QStringLiteral("oauth_verifier"), QStringLiteral("v")}})},
      {"no verifier", withQuery(*address, QString(), {{QStringLiteral("oauth_token"), QStringLiteral("t")}})},
      {"no token", withQuery(*address, QString(), {{QStringLiteral("oauth_verifier"), QStringLiteral("v")}})},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get(c.url).status, 404);
    EXPECT_TRUE(listener.isListening());
  }
  EXPECT_EQ(received.count(), 0);

  const Answer page = get(withQuery(*address, QString(),
                                    {{QStringLiteral("oauth_token"), QStringLiteral("temporary")},
                                     {QStringLiteral("oauth_verifier"), QStringLiteral("code 42")}}));
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains("close this window"));
  ASSERT_TRUE(waitUntil([&] { return received.count() > 0; }, 5000));
  EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("temporary"));
  EXPECT_EQ(received.at(0).at(1).toString(), QStringLiteral("code 42"));
  EXPECT_TRUE(waitUntil([&] { return !listener.isListening(); }, 5000)) << "still listening after its one request";

  // A second redirect (a reload in the browser) reaches nothing.
  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, quint16(address->port()));
  EXPECT_FALSE(late.waitForConnected(2000));
  EXPECT_EQ(received.count(), 1);
}

TEST(RedirectListener, ItsLifetimeClosesItWithoutAReport) {
  ui_test::application();
  RedirectListener listener;
  const auto address = listener.listen(std::chrono::milliseconds(300));
  ASSERT_TRUE(address.has_value());
  QSignalSpy received(&listener, &RedirectListener::verifierReceived);
  EXPECT_TRUE(listener.isListening());
  ASSERT_TRUE(waitUntil([&] { return !listener.isListening(); }, 5000)) << "the lifetime did not close it";
  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, quint16(address->port()));
  EXPECT_FALSE(late.waitForConnected(2000));
  EXPECT_EQ(received.count(), 0);
}

}  // namespace
