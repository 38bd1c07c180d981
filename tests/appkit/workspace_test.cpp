#include <gtest/gtest.h>

#include <QFile>

#include "qt_application.h"
#include "quorvelle/appkit/workspace.h"
#include "test_support.h"

namespace {

using namespace quorvelle::appkit;

QStringList recorded() {
  QFile log(QString::fromStdString(quorvelle::test::recorderLog().string()));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class AppkitWorkspace : public ::testing::Test {
 protected:
  void SetUp() override {
    quorvelle::test::qtApplication();
    QFile::remove(QString::fromStdString(quorvelle::test::recorderLog().string()));
    savedOpen_ = qgetenv("QUORVELLE_OPEN_COMMAND");
  }
  void TearDown() override { qputenv("QUORVELLE_OPEN_COMMAND", savedOpen_); }
  QByteArray savedOpen_;
};

TEST_F(AppkitWorkspace, AddressesAndFilesReachTheOpenCommand) {
  const QUrl page(QStringLiteral("http://127.0.0.1:1/photos/alice/42?a=b&c=%20"));
  ASSERT_TRUE(openURL(page).ok());
  ASSERT_TRUE(openFile(QStringLiteral("/tmp/Quorvelle Help.pdf")).ok());
  ASSERT_TRUE(quorvelle::test::processEventsUntil([] { return recorded().size() == 2; }));
  const QStringList lines = recorded();
  EXPECT_TRUE(lines.contains(page.toString(QUrl::FullyEncoded)));
  EXPECT_TRUE(lines.contains(QStringLiteral("/tmp/Quorvelle Help.pdf")));
}

TEST_F(AppkitWorkspace, WithoutTheOpenCommandAddressesGoToTheBrowser) {
  qunsetenv("QUORVELLE_OPEN_COMMAND");
  ASSERT_FALSE(qgetenv("BROWSER").isEmpty());
  ASSERT_TRUE(openURL(QUrl(QStringLiteral("http://127.0.0.1:1/auth?frob=1"))).ok());
  ASSERT_TRUE(quorvelle::test::processEventsUntil([] { return !recorded().isEmpty(); }));
  EXPECT_EQ(recorded(), QStringList{QStringLiteral("http://127.0.0.1:1/auth?frob=1")});
  EXPECT_FALSE(openURL(QUrl()).ok());
}

}  // namespace
