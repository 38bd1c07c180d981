// OAuth 1.0a signing: published vectors (the OAuth 1.0 worked example, RFC 5849's
// parameter normalisation example, Flickr's documented request-token base string),
// digests made independently with `openssl dgst -sha1 -hmac`, the encoding rules, and what
// the context does with the flow, the secrets and the authorisation address.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include <QDateTime>
#include <QSet>
#include <QUrlQuery>

#include "quorvelle/flickr/context.h"
#include "quorvelle/flickr/signer.h"

using namespace quorvelle::flickr;

namespace {

// Returns the first value with the given name, or a null QByteArray when it is absent. The tests
// use isNull() to check that a parameter was not added.
QByteArray valueOf(const Parameters& params, const QByteArray& name) {
  for (const auto& [n, v] : params)
    if (n == name) return v;
  return {};
}

// Sets or clears environment variables for one scope.
class ScopedEnv {
 public:
  // The old value is saved only if the variable was set. A null value unsets the variable for the
  // scope. name_ keeps the caller's pointer, so the name must outlive the object; string literals
  // do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Restores the saved value, or unsets the variable if it had none before.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(OAuthSignature, PublishedAndIndependentVectors) {
  const OAuthSigner photos(QStringLiteral("dpf43f3p2l4k3l03"), QStringLiteral("kd94hf93k423kf44"));
  const QUrl photosUrl(QStringLiteral("http://photos.example.net/photos"));

  // The OAuth 1.0 worked example (with oauth_version, as this signer always sends it).
  Parameters params{{"file", "vacation.jpg"}, {"size", "original"}};
  // The token, its secret, the method, the URL and a fixed nonce and timestamp make the signature
  // deterministic.
  photos.sign(params, QStringLiteral("nnch734d00sl2jdk"), QStringLiteral("pfkkdhi9sl3r4s00"), "GET",
              photosUrl, {"kllo9940pd9333jh", 1191242096});
  // The signer's own parameters are merged in sorted order, so oauth_version=1.0 sits between
  // oauth_token and size.
  EXPECT_EQ(OAuthSigner::baseString("GET", photosUrl, params),
            "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
            "dpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26"
            "oauth_timestamp%3D1191242096%26oauth_token%3Dnnch734d00sl2jdk%26oauth_version%3D1.0%26"
            "size%3Doriginal");
  EXPECT_EQ(valueOf(params, "oauth_signature"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");

  // RFC 5849's normalisation example: parameters from the query (encoded, repeated, empty,
  // a name needing encoding) and the body, sorted by name then value.
  const Parameters body{{"c2", ""},
                        {"a3", "2 q"},
                        {"oauth_consumer_key", "9djdj82h48djs9d2"},
                        {"oauth_token", "kkg2d1bg8f75shh5"},
                        {"oauth_signature_method", "HMAC-SHA1"},
                        {"oauth_timestamp", "137131201"},
                        {"oauth_nonce", "7d8f3e4a"},
                        {"oauth_signature", "never signed"}};
  // The base string lowercases the host, drops http's default port 80 and uppercases "post". It
  // merges query and body and leaves oauth_signature out. b5's value "%3D%253D" decodes to "=%3D",
  // is encoded to "%3D%253D" and is encoded again in the base as "%253D%25253D".
  const QUrl request(QStringLiteral("http://EXAMPLE.com:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b"));
  EXPECT_EQ(OAuthSigner::baseString("post", request, body),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D"
            "%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D"
            "7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26"
            "oauth_token%3Dkkg2d1bg8f75shh5");

  // Flickr's documented request for a temporary token.
  const OAuthSigner flickr(QStringLiteral("653e7a6ecc1d528c516cc8f92cf98611"), QStringLiteral("unused"));
  // The callback is encoded once as a value and again in the base string, so ":" shows up as
  // %253A.
  Parameters ask{{"oauth_callback", "http://www.example.com"}};
  const QUrl requestToken(QStringLiteral("https://www.flickr.com/services/oauth/request_token"));
  // With an empty token and token secret, no oauth_token enters the base string.
  flickr.sign(ask, QString(), QString(), "GET", requestToken, {"95613465", 1305586162});
  EXPECT_EQ(OAuthSigner::baseString("GET", requestToken, ask),
            "GET&https%3A%2F%2Fwww.flickr.com%2Fservices%2Foauth%2Frequest_token&oauth_callback%3D"
            "http%253A%252F%252Fwww.example.com%26oauth_consumer_key%3D653e7a6ecc1d528c516cc8f92cf98611"
            "%26oauth_nonce%3D95613465%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D"
            "1305586162%26oauth_version%3D1.0");

  // Each digest is the HMAC-SHA1 of the base, keyed with the encoded consumer secret, '&' and the
  // encoded token secret, in base64.
  struct Digest {
    const char* name;
    QByteArray base, consumerSecret, tokenSecret, expected;
  } digests[] = {
      // RFC 5849's introduction example (no oauth_version). The value printed there does
      // not follow from its own inputs; this one is openssl's.
      {"RFC 5849 photos request",
       "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
       "dpf43f3p2l4k3l03%26oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26"
       "oauth_timestamp%3D137131202%26oauth_token%3Dnnch734d00sl2jdk%26size%3Doriginal",
       "kd94hf93k423kf44", "pfkkdhi9sl3r4s00", "MdpQcU8iPSUjWoN/UDMsK2sui9I="},
      // No token yet: the key ends in a bare '&'.
      {"no token secret", "GET&x&y", "1a394b54128e57c5", "", "xqoPtOH1d0CVhg0ccwbHvftm6lO="},
      // Secrets are encoded before they make the key.
      {"secret with reserved characters", "GET&x&y", "a&b c", "d=e", "n8WbuLAoqwuDErYAIQSiqE63bCH="},
  };
  for (const auto& d : digests) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(OAuthSigner::signature(d.base, d.consumerSecret, d.tokenSecret), d.expected);
  }
}

// Unreserved characters stay as they are. Everything else becomes %XX with uppercase hex; a space
// is %20, not '+'. Text is encoded byte by byte from UTF-8, so é becomes %C3%A9.
TEST(OAuthSignature, EncodingAndAddressNormalisation) {
  struct Enc {
    QByteArray in, out;
  } encodings[] = {
      {"AZaz09-._~", "AZaz09-._~"}, {" ", "%20"}, {"+", "%2B"}, {"*", "%2A"},
      {"&=%", "%26%3D%25"}, {"/?#", "%2F%3F%23"}, {QStringLiteral("é🌅").toUtf8(), "%C3%A9%F0%9F%8C%85"},
  };
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.in.toStdString());
    EXPECT_EQ(oauthEncode(e.in), e.out);
  }

  // The scheme and host are lowercased, and a port equal to the scheme's default (443 for https)
  // is dropped. Port 80 on https is kept. IPv6 brackets are kept and then encoded, and an empty
  // path becomes "/".
  struct Address {
    const char* url;
    const char* normalised;
  } addresses[] = {
      {"HTTPS://Api.Flickr.COM:443/services/rest/", "https%3A%2F%2Fapi.flickr.com%2Fservices%2Frest%2F"},
      {"http://127.0.0.1:8123/services/rest/", "http%3A%2F%2F127.0.0.1%3A8123%2Fservices%2Frest%2F"},
      {"https://example.com:80/", "https%3A%2F%2Fexample.com%3A80%2F"},
      {"http://[::1]:9/services/upload/", "http%3A%2F%2F%5B%3A%3A1%5D%3A9%2Fservices%2Fupload%2F"},
      {"http://example.com", "http%3A%2F%2Fexample.com%2F"},
  };
  for (const auto& a : addresses) {
    SCOPED_TRACE(a.url);
    // With no parameters the base ends in a bare '&' after the encoded address.
    const QByteArray base = OAuthSigner::baseString("POST", QUrl(QString::fromUtf8(a.url)), {});
    EXPECT_EQ(base, QByteArray("POST&") + a.normalised + "&");
  }

  // Sorting is by name first: "a" comes before "a-b" although '-' sorts below '='.
  EXPECT_EQ(OAuthSigner::baseString("GET", QUrl(QStringLiteral("http://h/")),
                                    {{"a-b", "1"}, {"a", "2"}, {"a", "10"}}),
            "GET&http%3A%2F%2Fh%2F&a%3D10%26a%3D2%26a-b%3D1");
}

TEST(OAuthSignature, SignerAddsItsParametersAndKeysTheSignatureToTheTokenSecret) {
  QString secretAsked;
  // The signer is given a lookup from token to secret and calls it with the token being signed. It
  // returns an empty secret for any token but "tok".
  const OAuthSigner signer(QStringLiteral("key"), QStringLiteral("secret"), [&](const QString& token) {
    secretAsked = token;
    return token == u"tok" ? QStringLiteral("tok-secret") : QString();
  });
  const QUrl url(QStringLiteral("http://127.0.0.1:1/services/rest/"));

  Parameters withToken{{"method", "flickr.test.login"}};
  signer.sign(withToken, QStringLiteral("tok"), "POST", url);
  EXPECT_EQ(secretAsked, u"tok");
  QList<QByteArray> names;
  for (const auto& p : withToken) names.append(p.first);
  // The caller's parameters keep their place. The oauth_ parameters follow in name order, and
  // oauth_signature is appended last.
  EXPECT_EQ(names, (QList<QByteArray>{"method", "oauth_consumer_key", "oauth_nonce",
                                       "oauth_signature_method", "oauth_timestamp", "oauth_token",
                                       "oauth_version", "oauth_signature"}));
  EXPECT_EQ(valueOf(withToken, "oauth_signature_method"), "HMAC-SHA1");
  // The timestamp must lie within 5 seconds of the current time.
  EXPECT_LE(std::abs(valueOf(withToken, "oauth_timestamp").toLongLong() - QDateTime::currentSecsSinceEpoch()), 5);
  // Recomputing over the signed list reproduces the signature, because the base string leaves
  // oauth_signature out.
  const QByteArray expected = OAuthSigner::signature(OAuthSigner::baseString("POST", url, withToken),
                                                     "secret", "tok-secret");
  EXPECT_EQ(valueOf(withToken, "oauth_signature"), expected);
  // No secret was sent.
  for (const auto& [n, v] : withToken) EXPECT_FALSE(v.contains("tok-secret")) << n.toStdString();

  Parameters withoutToken;
  // Without a token no oauth_token is added, and the key uses the consumer secret with an empty
  // token secret.
  signer.sign(withoutToken, QString(), "POST", url);
  EXPECT_TRUE(valueOf(withoutToken, "oauth_token").isNull());
  EXPECT_EQ(valueOf(withoutToken, "oauth_signature"),
            OAuthSigner::signature(OAuthSigner::baseString("POST", url, withoutToken), "secret", ""));

  QSet<QByteArray> nonces;
  // 100 fresh stamps must give 100 different nonces.
  for (int i = 0; i < 100; ++i) nonces.insert(OAuthSigner::freshStamp().nonce);
  EXPECT_EQ(nonces.size(), 100);
}

TEST(OAuthContext, FlowComesFromTheEnvironment) {
  struct Row {
    const char* auth;
    const char* base;
    AuthFlow expected;
  } rows[] = {
      {nullptr, nullptr, AuthFlow::OAuth},          // the real service
      {nullptr, "http://127.0.0.1:9", AuthFlow::Legacy},
      {"oauth", "http://127.0.0.1:9", AuthFlow::OAuth},
      {"OAuth", nullptr, AuthFlow::OAuth},
      {"legacy", nullptr, AuthFlow::Legacy},
      {"legacy", "http://127.0.0.1:9", AuthFlow::Legacy},
      {"frob", nullptr, AuthFlow::OAuth},            // unknown: the default for the address
      {"", "http://127.0.0.1:9", AuthFlow::Legacy},
  };
  // With the auth variable unset, the base address decides: no address gives OAuth, a set address
  // gives Legacy. The value's case does not matter, and an empty or unknown value falls back to
  // that default.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.auth ? row.auth : "(unset)") + " / " + (row.base ? row.base : "(unset)"));
    const ScopedEnv auth("QUORVELLE_FLICKR_AUTH", row.auth);
    const ScopedEnv base("QUORVELLE_FLICKR_BASE_URL", row.base);
    EXPECT_EQ(authFlowFromEnvironment(), row.expected);
    // A Context built without endpoints or a flow reads its flow from the same environment.
    const Context context(QStringLiteral("k"), QStringLiteral("s"));
    EXPECT_EQ(context.authFlow(), row.expected);
    Parameters params;
    context.signer().sign(params, QString(), "POST", context.endpoints().rest);
    // OAuth signs with oauth_signature and Legacy with api_sig, and a row never gets both.
    EXPECT_EQ(!valueOf(params, "oauth_signature").isNull(), row.expected == AuthFlow::OAuth);
    EXPECT_EQ(!valueOf(params, "api_sig").isNull(), row.expected == AuthFlow::Legacy);
  }
}

TEST(OAuthContext, SecretsFollowTheirTokensAndTheAuthorisationAddress) {
  Context context(QStringLiteral("key"), QStringLiteral("secret"),
                  Endpoints::fromBase(QUrl(QStringLiteral("http://127.0.0.1:4711"))), AuthFlow::OAuth);
  const QUrl rest = context.endpoints().rest;
  const auto signatureWith = [&](const QString& token) {
    Parameters p;
    context.signer().sign(p, token, "POST", rest);
    return std::make_pair(valueOf(p, "oauth_signature"),
                          OAuthSigner::baseString("POST", rest, p));
  };

  context.setToken(QStringLiteral("A"), QStringLiteral("a-secret"));
  auto [sigA, baseA] = signatureWith(QStringLiteral("A"));
  EXPECT_EQ(sigA, OAuthSigner::signature(baseA, "secret", "a-secret"));
  // Another account's token must not sign with A's secret.
  context.setToken(QStringLiteral("B"));
  EXPECT_TRUE(context.tokenSecret().isEmpty());
  auto [sigB, baseB] = signatureWith(QStringLiteral("B"));
  EXPECT_EQ(sigB, OAuthSigner::signature(baseB, "secret", ""));
  // The temporary token of a sign-in signs with its own secret.
  context.setRequestToken(QStringLiteral("R"), QStringLiteral("r-secret"));
  auto [sigR, baseR] = signatureWith(QStringLiteral("R"));
  EXPECT_EQ(sigR, OAuthSigner::signature(baseR, "secret", "r-secret"));
  EXPECT_EQ(context.requestTokenSecret(QStringLiteral("R")), u"r-secret");
  // Looking up the secret for another token, or for an empty one, gives nothing.
  EXPECT_FALSE(context.requestTokenSecret(QStringLiteral("B")));
  EXPECT_FALSE(context.requestTokenSecret(QString()));

  // The space in "R 1" is encoded in the URL's query. Decoding it fully returns the token as
  // given.
  const auto url = context.loginUrl(QStringLiteral("R 1"), QStringLiteral("write"), true);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->toString(QUrl::RemoveQuery), u"http://127.0.0.1:4711/services/oauth/authorize");
  const QUrlQuery query(*url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded), u"R 1");
  EXPECT_EQ(query.queryItemValue(QStringLiteral("perms")), u"write");
  EXPECT_EQ(query.queryItems().size(), 2);  // never a secret or a signature
  // The URL matches the one loginUrl gave with true as its last argument.
  EXPECT_EQ(context.authorizationUrl(QStringLiteral("R 1"), QStringLiteral("write")), url);
  EXPECT_FALSE(context.authorizationUrl(QString(), QStringLiteral("write")));
  // An empty token or the "admin" permission gives no URL.
  EXPECT_FALSE(context.authorizationUrl(QStringLiteral("R"), QStringLiteral("admin")));
  const Context real(QStringLiteral("k"), QStringLiteral("s"), Endpoints::flickr(), AuthFlow::OAuth);
  EXPECT_EQ(real.authorizationUrl(QStringLiteral("R"), QStringLiteral("write"))->toString(QUrl::RemoveQuery),
            u"https://www.flickr.com/services/oauth/authorize");
  // A service laid out without OAuth addresses has no authorisation page.
  Endpoints old = Endpoints::fromBase(QUrl(QStringLiteral("http://127.0.0.1:4711")));
  // Clearing only the oauth address is enough to make authorizationUrl return nothing.
  old.oauth = QUrl();
  context.setEndpoints(old);
  EXPECT_FALSE(context.authorizationUrl(QStringLiteral("R"), QStringLiteral("write")));
}
