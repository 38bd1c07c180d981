// Signatures are checked against digests made by an independent MD5 (md5sum over the
// concatenation), so a fault in ordering, encoding or the secret's place shows here.
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "quorvelle/flickr/context.h"
#include "quorvelle/flickr/signer.h"

using namespace quorvelle::flickr;

namespace {

const QByteArray kKey = "a7c41b3e9d05f28c6e1b7a94d3c0f562";
const QByteArray kSecret = "b6e2d08a5f3c97d1";

struct SignatureCase {
  const char* name;
  QByteArray secret;
  Parameters params;
  QByteArray expected;
};

}  // namespace

TEST(FlickrSignature, MatchesIndependentDigests) {
  const auto create = [](const QByteArray& title) {
    return Parameters{{"method", "flickr.photosets.create"},
                      {"title", title},
                      {"primary_photo_id", "42"},
                      {"api_key", kKey}};
  };
  const SignatureCase cases[] = {
      // The worked example of the service's authentication documentation.
      {"documented getFrob", "000005fab4534d05",
       {{"method", "flickr.auth.getFrob"}, {"api_key", "9a0554259914a86fb9e7eb014e4e5d52"}},
       "8ad70cd3888ce493c8dde4931f7d6bd0"},
      {"sorted by name, not insertion", "SECRET",
       {{"foo", "1"}, {"bar", "2"}, {"baz", "3"}},
       "a626bf097044e8b6f7b9214f049f3cc7"},
      {"byte order: capitals, underscore, letters", "SECRET",
       {{"ab", "4"}, {"a_", "3"}, {"_b", "2"}, {"A", "1"}},
       "f9aa9a41552ca3d38eadc36f8f619cf0"},
      {"precomposed accent", kSecret, create(QStringLiteral("Café").toUtf8()),
       "3b6bbf353fba3a8b7677d9a44460e35b"},
      {"combining accent kept as sent", kSecret,
       create(QString(QStringLiteral("Cafe") + QChar(0x0301)).toUtf8()),
       "264638e02d17b24aa43a6c9dbbac41fb"},
      {"emoji and blank", kSecret, create(QStringLiteral("🌅 sunrise").toUtf8()),
       "a169660982bcde05eaeaed8e865a48b8"},
      {"CJK", kSecret, create(QStringLiteral("東京タワー").toUtf8()),
       "eaf7f648da5afbe920eb1730887a0b4c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LegacySigner::signature(c.secret, c.params), c.expected);
  }
}

TEST(FlickrSignature, SignerAddsKeyTokenOnlyWhenPresentAndSignsLast) {
  const LegacySigner signer(QString::fromUtf8(kKey), QString::fromUtf8(kSecret));

  Parameters withToken{{"method", "flickr.people.getUploadStatus"}, {"Zed", "1"}};
  signer.sign(withToken, QStringLiteral("tok-1"), "POST", QUrl());
  ASSERT_EQ(withToken.size(), 5);
  EXPECT_EQ(withToken[2], Parameter("api_key", kKey));
  EXPECT_EQ(withToken[3], Parameter("auth_token", "tok-1"));
  EXPECT_EQ(withToken[4], Parameter("api_sig", "c9aa45562bd0d9b83e925bd27e1c5b43"));

  Parameters withoutToken{{"method", "flickr.auth.getFrob"}};
  signer.sign(withoutToken, QString(), "POST", QUrl());
  ASSERT_EQ(withoutToken.size(), 3);
  EXPECT_EQ(withoutToken[1].first, "api_key");
  EXPECT_EQ(withoutToken[2].first, "api_sig");
}

TEST(FlickrLoginAddress, CarriesSignedPermissionFrobAndFreshFlag) {
  const Context context(QString::fromUtf8(kKey), QString::fromUtf8(kSecret),
                        Endpoints::fromBase(QUrl(QStringLiteral("http://127.0.0.1:4711"))));
  struct Row {
    bool fresh;
    const char* expectedSig;
  } rows[] = {{false, "dbcf97ca2ce41a1d54d0cb1802919479"},
              {true, "5e66e57ee82d46914aa3c60a62070006"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fresh ? "fresh" : "not fresh");
    const auto url = context.loginUrl(QStringLiteral("F-1"), QStringLiteral("write"), row.fresh);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), u"http");
    EXPECT_EQ(url->port(), 4711);
    EXPECT_EQ(url->path(), u"/services/auth/");
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("api_key")), QString::fromUtf8(kKey));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("perms")), u"write");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("frob")), u"F-1");
    EXPECT_EQ(query.hasQueryItem(QStringLiteral("fresh")), row.fresh);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("api_sig")), QString::fromUtf8(row.expectedSig));
  }
}

TEST(FlickrLoginAddress, NoneWithoutFrobOrWithUnknownPermission) {
  const Context context(QString::fromUtf8(kKey), QString::fromUtf8(kSecret), Endpoints::flickr());
  EXPECT_FALSE(context.loginUrl(QString(), QStringLiteral("write"), false));
  EXPECT_FALSE(context.loginUrl(QStringLiteral("F"), QStringLiteral("admin"), false));
  const auto real = context.loginUrl(QStringLiteral("F"), QStringLiteral("write"), false);
  ASSERT_TRUE(real);
  EXPECT_EQ(real->toString(QUrl::RemoveQuery), u"https://www.flickr.com/services/auth/");
}
