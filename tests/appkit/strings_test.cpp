#include <gtest/gtest.h>

#include "quorvelle/appkit/strings.h"
#include "test_support.h"

namespace {

using namespace quorvelle::appkit;

TEST(AppkitStrings, KeysReadFromTheTableElseAsThemselves) {
  StringTable table;
  EXPECT_EQ(table.lookup(QStringLiteral("NoFileOpen_title")), QStringLiteral("NoFileOpen_title")) << "nothing loaded";
  const Status loaded = table.load(QString::fromStdString((quorvelle::test::binaryDir() / QUORVELLE_STRINGS_QM).string()));
  ASSERT_TRUE(loaded.ok()) << loaded.message().toStdString();
  EXPECT_EQ(table.lookup(QStringLiteral("NoFileOpen_title")), QStringLiteral("No picture is open"));
  EXPECT_EQ(table.lookup(QStringLiteral("Logged in as %@")), QStringLiteral("Signed in as %@"));
  EXPECT_EQ(table.lookup(QStringLiteral("  Missing key ")), QStringLiteral("  Missing key ")) << "blanks are kept";
  EXPECT_EQ(table.load(QStringLiteral("/nonexistent.qm")).code(), ErrorCode::NotFound);
  EXPECT_EQ(table.lookup(QStringLiteral("NoFileOpen_title")), QStringLiteral("No picture is open"))
      << "a failed load keeps the table";
}

TEST(AppkitStrings, FormatsAreFilledInOnePass) {
  struct Case {
    const char* name;
    QString format;
    QVariantList arguments;
    QString expected;
  };
  const Case cases[] = {
      {"text and number", QStringLiteral("%@ (error code %d)"), {QStringLiteral("Invalid frob"), 108},
       QStringLiteral("Invalid frob (error code 108)")},
      {"inserted text is not read again", QStringLiteral("Logged in as %@ %d"), {QStringLiteral("100%d %@"), 3},
       QStringLiteral("Logged in as 100%d %@ 3")},
      {"percent sign", QStringLiteral("%d%% done"), {42}, QStringLiteral("42% done")},
      {"wide and unsigned", QStringLiteral("%ld of %lu bytes"), {qint64(5000000000), quint64(7)},
       QStringLiteral("5000000000 of 7 bytes")},
      {"positions", QStringLiteral("%2$@ before %1$@"), {QStringLiteral("a"), QStringLiteral("b")},
       QStringLiteral("b before a")},
      {"missing argument", QStringLiteral("%@ and %@"), {QStringLiteral("one")}, QStringLiteral("one and %@")},
      {"unknown placeholder", QStringLiteral("%s %x %"), {QStringLiteral("z")}, QStringLiteral("%s %x %")},
      {"negative", QStringLiteral("limit %d"), {-1}, QStringLiteral("limit -1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatString(c.format, c.arguments), c.expected);
  }
}

}  // namespace
