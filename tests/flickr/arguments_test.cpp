#include <gtest/gtest.h>

#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"

using namespace quorvelle::flickr;

TEST(FlickrArguments, ConvertsWhatIsSentAndDropsTheAuthMarker) {
  const auto r = prepareArguments({QStringLiteral("auth"), nullMarker(),
                                   QStringLiteral("title"), QStringLiteral("Ünïcode 🌅"),
                                   QStringLiteral("primary_photo_id"), 42,
                                   QStringLiteral("description"), nullMarker(),
                                   QStringLiteral("flag"), true, QStringLiteral("empty"),
                                   QStringLiteral("")});
  ASSERT_TRUE(r.ok()) << r.failure().detail.toStdString();
  const Parameters expected{{"title", QStringLiteral("Ünïcode 🌅").toUtf8()},
                            {"primary_photo_id", "42"},
                            {"description", ""},
                            {"flag", "1"},
                            {"empty", ""}};
  EXPECT_EQ(r.value().parameters, expected);
  EXPECT_FALSE(r.value().carriesToken);
  for (const auto& [name, value] : r.value().parameters) EXPECT_FALSE(value.isNull()) << name.data();

  const auto own = prepareArguments({QStringLiteral("auth_token"), QStringLiteral("t")});
  ASSERT_TRUE(own.ok());
  EXPECT_TRUE(own.value().carriesToken);
  EXPECT_TRUE(prepareArguments({}).ok());
}

TEST(FlickrArguments, RefusesListsThatCannotBeSentFaithfully) {
  struct Row {
    const char* name;
    QVariantList list;
  } rows[] = {
      {"odd length", {QStringLiteral("frob")}},
      {"absent value", {QStringLiteral("user_id"), QVariant()}},
      {"null text from a missing key path", {QStringLiteral("user_id"), QVariant(QString())}},
      {"name not text", {42, QStringLiteral("x")}},
      {"empty name", {QStringLiteral(""), QStringLiteral("x")}},
      {"name that breaks the form", {QStringLiteral("a=b&c"), QStringLiteral("x")}},
      {"reserved api_sig", {QStringLiteral("api_sig"), QStringLiteral("x")}},
      {"reserved method", {QStringLiteral("method"), QStringLiteral("x")}},
      {"repeated", {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("2")}},
      {"dictionary value", {QStringLiteral("a"), QVariantMap{{QStringLiteral("k"), 1}}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = prepareArguments(row.list);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure().code, errc::invalidArgument);
  }
  const auto named = prepareArguments({QStringLiteral("user_id"), QVariant()});
  EXPECT_TRUE(named.failure().detail.contains(u"user_id"));
}
