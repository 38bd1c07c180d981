// The library ships inside a host plug-in's package: only its public classes may be
// visible, never its internals.
#include <gtest/gtest.h>

#include <QProcess>

#include "test_support.h"

TEST(FlickrLibrary, ExportsThePublicApiAndHidesItsInternals) {
  const auto library = quorvelle::test::binaryDir() / "lib" / "libquorvelle-flickr.so";
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                  QStringLiteral("-C"), QString::fromStdString(library.string())});
  ASSERT_TRUE(nm.waitForFinished(30000));
  ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
  const QString symbols = QString::fromUtf8(nm.readAllStandardOutput());

  for (const char* expected : {"quorvelle::flickr::Call::start(", "quorvelle::flickr::Uploader::start(",
                               "quorvelle::flickr::Context::loginUrl(", "quorvelle::flickr::parseAnswer(",
                               "quorvelle::flickr::prepareArguments(", "quorvelle::flickr::nullMarker("})
    EXPECT_TRUE(symbols.contains(QString::fromUtf8(expected))) << expected;
  for (const char* hidden : {"quorvelle::flickr::internal::", "Exchange", "outcomeOf", "formEncode"})
    EXPECT_FALSE(symbols.contains(QString::fromUtf8(hidden))) << hidden;
}
