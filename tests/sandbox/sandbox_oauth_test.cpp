// OAuth sign-in and OAuth-signed calls, as a client and a browser meet them: the token
// endpoints, the authorisation page (oob code or redirect), signature, time and replay
// checks with the codes clients see, and that the two kinds of token never mix.
// Requests are signed here with OpenSSL, independently of the service's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "oauth_signing.h"
#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

std::map<std::string, std::string> form(const std::string& body) {
  std::map<std::string, std::string> out;
  const std::string& rest = body;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    if (amp == std::string::npos) amp = rest.size();
    const std::string pair = rest.substr(pos, amp - pos);
    const size_t eq = pair.find('=');
    if (eq != std::string::npos)
      out[httplib::detail::decode_url(pair.substr(0, eq), true)] =
          httplib::detail::decode_url(pair.substr(eq + 1), true);
    pos = amp + 1;
  }
  return out;
}

struct Reply {
  int status = 0;
  std::map<std::string, std::string> fields;
  std::string body;
  std::string location;
  std::string field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
};

Reply post(const SandboxProcess& sb, const std::string& path, const Args& args,
           const httplib::Headers& headers = {}) {
  auto c = sb.client();
  auto r = c.Post(path.c_str(), headers, encodeQuery(args), "application/x-www-form-urlencoded");
  if (!r) return {};
  return {r->status, form(r->body), r->body, r->get_header_value("Location")};
}

struct Temporary {
  std::string token;
  std::string secret;
};

Temporary requestToken(const SandboxProcess& sb, const std::string& callback = "oob") {
  const auto r = post(sb, "/services/oauth/request_token",
                      signed_({{"oauth_callback", callback}}, "POST",
                              sb.baseUrl() + "/services/oauth/request_token", ""));
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.field("oauth_callback_confirmed"), "true");
  return {r.field("oauth_token"), r.field("oauth_token_secret")};
}

// The page's form, posted as the browser does; the reply (a page or a redirect).
Reply authorize(const SandboxProcess& sb, const std::string& token, const std::string& decision = "authorize",
                const std::string& user = "demo", const std::string& password = "demo") {
  return post(sb, "/services/oauth/authorize",
              {{"oauth_token", token}, {"perms", "write"}, {"username", user},
               {"password", password}, {"decision", decision}});
}

std::string verifierOnPage(const std::string& html) {
  std::smatch m;
  if (std::regex_search(html, m, std::regex("<strong id=\"verifier\">([^<]+)</strong>"))) return m[1];
  return {};
}

Reply accessToken(const SandboxProcess& sb, const Temporary& t, const std::string& verifier) {
  return post(sb, "/services/oauth/access_token",
              signed_({{"oauth_verifier", verifier}}, "POST",
                      sb.baseUrl() + "/services/oauth/access_token", t.secret, t.token));
}

struct Access {
  std::string token;
  std::string secret;
};

Access signInOAuth(const SandboxProcess& sb) {
  const Temporary t = requestToken(sb);
  const std::string verifier = verifierOnPage(authorize(sb, t.token).body);
  const Reply r = accessToken(sb, t, verifier);
  EXPECT_EQ(r.status, 200) << r.body;
  return {r.field("oauth_token"), r.field("oauth_token_secret")};
}

std::string restOAuth(const SandboxProcess& sb, const Access& a, Args args, Stamp stamp = freshStamp(),
                      bool inHeader = false) {
  Args all = signed_(std::move(args), "POST", sb.baseUrl() + "/services/rest/", a.secret, a.token, stamp);
  httplib::Headers headers;
  if (inHeader) {
    // The oauth_* parameters go into the Authorization header, the rest stays in the body.
    std::string header = "OAuth realm=\"sandbox\"";
    Args body;
    for (const auto& [k, v] : all) {
      if (k.rfind("oauth_", 0) == 0) header += ", " + k + "=\"" + enc(v) + "\"";
      else body.emplace_back(k, v);
    }
    headers.emplace("Authorization", header);
    all = body;
  }
  return post(sb, "/services/rest/", all, headers).body;
}

}  // namespace

TEST(SandboxOAuth, OutOfBandSignInGivesATokenThatSignsCallsAndUploads) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  const Temporary t = requestToken(sb);
  ASSERT_FALSE(t.token.empty());
  ASSERT_FALSE(t.secret.empty());

  // Before the user authorised, the exchange is refused.
  EXPECT_EQ(accessToken(sb, t, "whatever").field("oauth_problem"), "token_rejected");

  auto c = sb.client();
  auto page = c.Get(("/services/oauth/authorize?oauth_token=" + enc(t.token) + "&perms=write").c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<strong id=\"perms\">write</strong>"), std::string::npos);
  EXPECT_NE(page->body.find("id=\"authorize\""), std::string::npos);
  EXPECT_NE(page->body.find("id=\"username\""), std::string::npos);

  const Reply done = authorize(sb, t.token);
  EXPECT_EQ(done.status, 200);
  EXPECT_NE(done.body.find("You have authorized Quorvelle"), std::string::npos) << done.body;
  const std::string verifier = verifierOnPage(done.body);
  ASSERT_FALSE(verifier.empty());

  EXPECT_EQ(accessToken(sb, t, verifier + "0").field("oauth_problem"), "verifier_invalid");
  const Reply exchanged = accessToken(sb, t, verifier);
  ASSERT_EQ(exchanged.status, 200) << exchanged.body;
  EXPECT_EQ(exchanged.field("user_nsid"), kDemoNsid);
  EXPECT_EQ(exchanged.field("username"), "demo");
  EXPECT_EQ(exchanged.field("fullname"), "Demo User");
  const Access a{exchanged.field("oauth_token"), exchanged.field("oauth_token_secret")};
  ASSERT_FALSE(a.token.empty());
  ASSERT_FALSE(a.secret.empty());
  // A temporary token is exchanged once.
  EXPECT_EQ(accessToken(sb, t, verifier).field("oauth_problem"), "token_rejected");

  const std::string check = restOAuth(sb, a, {{"method", "flickr.auth.oauth.checkToken"}});
  ASSERT_EQ(errorCode(check), 0) << check;
  EXPECT_EQ(elementText(check, "token"), a.token);
  EXPECT_EQ(elementText(check, "perms"), "write");
  EXPECT_EQ(attribute(check, "user", "nsid"), kDemoNsid);
  EXPECT_EQ(attribute(check, "user", "username"), "demo");

  // Parameters in the header sign just as well as in the body.
  const std::string created = restOAuth(sb, a,
                                        {{"method", "flickr.photosets.create"},
                                         {"title", "Café 東京 🌅"}, {"primary_photo_id", "1"}},
                                        freshStamp(), true);
  EXPECT_EQ(errorCode(created), 2) << created;  // signed and allowed; the photo does not exist

  // An upload: every field but the photo is signed.
  Args fields = signed_({{"title", "Straße"}, {"is_public", "0"}}, "POST",
                        sb.baseUrl() + "/services/upload/", a.secret, a.token);
  httplib::MultipartFormDataItems items;
  for (const auto& [k, v] : fields) items.push_back({k, v, "", ""});
  items.push_back({"photo", jpegBytes(256), "p.jpg", "image/jpeg"});
  auto up = c.Post("/services/upload/", items);
  ASSERT_TRUE(up);
  ASSERT_TRUE(elementText(up->body, "photoid")) << up->body;
  const std::string info = restOAuth(sb, a, {{"method", "flickr.photos.getInfo"},
                                             {"photo_id", *elementText(up->body, "photoid")}});
  EXPECT_EQ(elementText(info, "title"), "Straße") << info;
}

TEST(SandboxOAuth, RedirectToTheCallbackCarriesTokenAndVerifier) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  const Temporary t = requestToken(sb, "http://127.0.0.1:5555/done?state=1");
  const Reply r = authorize(sb, t.token);
  ASSERT_EQ(r.status, 302) << r.body;
  const std::regex shape("http://127\\.0\\.0\\.1:5555/done\\?state=1&oauth_token=([^&]+)&oauth_verifier=([0-9a-f]+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.location, m, shape)) << r.location;
  EXPECT_EQ(httplib::detail::decode_url(m[1], false), t.token);
  EXPECT_EQ(accessToken(sb, t, m[2]).status, 200);

  // Denied: no verifier, and the token can never be exchanged.
  const Temporary denied = requestToken(sb, "http://127.0.0.1:5555/done");
  const Reply no = authorize(sb, denied.token, "deny");
  EXPECT_EQ(no.status, 200);
  EXPECT_NE(no.body.find("You did not authorize"), std::string::npos);
  EXPECT_EQ(accessToken(sb, denied, "0").field("oauth_problem"), "token_rejected");
  // A wrong password leaves the request open.
  const Temporary wrong = requestToken(sb);
  EXPECT_NE(authorize(sb, wrong.token, "authorize", "demo", "nope").body.find("Wrong user name or password"),
            std::string::npos);
  EXPECT_FALSE(verifierOnPage(authorize(sb, wrong.token).body).empty());
}

TEST(SandboxOAuth, RefusalsOnTheTokenEndpointsNameTheProblem) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  const std::string url = sb.baseUrl() + "/services/oauth/request_token";
  const Args cb{{"oauth_callback", "oob"}};
  const Stamp replayed = freshStamp();
  const Args first = signed_(cb, "POST", url, "", "", replayed);
  ASSERT_EQ(post(sb, "/services/oauth/request_token", first).status, 200);

  Args tampered = signed_(cb, "POST", url, "");
  tampered[0].second = "http://127.0.0.1:1/";  // signed for "oob"
  Args noSignature = signed_(cb, "POST", url, "");
  noSignature.pop_back();
  Args unknownKey = signed_(cb, "POST", url, "");
  for (auto& [k, v] : unknownKey)
    if (k == "oauth_consumer_key") v = "0123456789abcdef0123456789abcdef";
  struct Row {
    const char* name;
    Args args;
    const char* problem;
  } rows[] = {
      {"wrong consumer secret", signed_(cb, "POST", url, "", "", freshStamp(), "0000"), "signature_invalid"},
      {"signed for another address", signed_(cb, "POST", sb.baseUrl() + "/services/rest/", ""), "signature_invalid"},
      {"signed for GET, sent as POST", signed_(cb, "GET", url, ""), "signature_invalid"},
      {"changed after signing", tampered, "signature_invalid"},
      {"no signature", noSignature, "parameter_absent"},
      {"unknown key", unknownKey, "consumer_key_unknown"},
      {"an hour old", signed_(cb, "POST", url, "", "", {"old", now() - 3600}), "timestamp_refused"},
      {"an hour ahead", signed_(cb, "POST", url, "", "", {"ahead", now() + 3600}), "timestamp_refused"},
      {"the same request again", first, "nonce_used"},
      {"no callback", signed_({}, "POST", url, ""), "parameter_absent"},
      {"callback elsewhere than http", signed_({{"oauth_callback", "javascript:alert(1)"}}, "POST", url, ""),
       "parameter_absent"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Reply r = post(sb, "/services/oauth/request_token", row.args);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.field("oauth_problem"), row.problem) << r.body;
  }
  // A nonce may come again with another request: only the same signed request is a replay.
  const Args sameNonceOtherTime = signed_(cb, "POST", url, "", "", {replayed.nonce, replayed.timestamp + 1});
  EXPECT_EQ(post(sb, "/services/oauth/request_token", sameNonceOtherTime).status, 200);
  // GET with the parameters in the query is served too.
  auto c = sb.client();
  auto viaGet = c.Get(("/services/oauth/request_token?" + encodeQuery(signed_(cb, "GET", url, ""))).c_str());
  ASSERT_TRUE(viaGet);
  EXPECT_EQ(viaGet->status, 200) << viaGet->body;
}

TEST(SandboxOAuth, SignedCallsAreCheckedWithTheServicesCodes) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  const Access a = signInOAuth(sb);
  ASSERT_FALSE(a.token.empty());
  const Args status{{"method", "flickr.people.getUploadStatus"}};
  const Stamp once = freshStamp();
  ASSERT_EQ(errorCode(restOAuth(sb, a, status, once)), 0);

  struct Row {
    const char* name;
    std::string answer;
    int code;
  } rows[] = {
      {"wrong token secret", restOAuth(sb, {a.token, "bad"}, status), 96},
      {"replayed", restOAuth(sb, a, status, once), 96},
      {"stale timestamp", restOAuth(sb, a, status, {"stale", now() - 3600}), 96},
      {"unknown token", restOAuth(sb, {"72157000000000000-deadbeef", a.secret}, status), 98},
      // The OAuth token is no bare auth_token, and a bare token does not sign the OAuth way.
      {"OAuth token as auth_token", rest(sb, {{"method", "flickr.people.getUploadStatus"}, {"auth_token", a.token}}), 98},
      {"legacy token with OAuth", restOAuth(sb, {signIn(sb), ""}, status), 98},
      {"legacy checkToken of an OAuth token", rest(sb, {{"method", "flickr.auth.checkToken"}, {"auth_token", a.token}}), 98},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(errorCode(row.answer), row.code) << row.answer;
  }

  ASSERT_EQ(sb.admin("/admin/revoke", "{\"token\":\"" + a.token + "\"}"), 200);
  EXPECT_EQ(errorCode(restOAuth(sb, a, status)), 98);
}

TEST(SandboxOAuth, TokensSurviveARestartWithTheSameDatabase) {
  const std::string db = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/oauth.sqlite";
  Access a;
  {
    SandboxProcess sb({"--db", db});
    ASSERT_TRUE(sb.running());
    a = signInOAuth(sb);
  }
  SandboxProcess again({"--db", db});
  ASSERT_TRUE(again.running());
  const std::string check = restOAuth(again, a, {{"method", "flickr.auth.oauth.checkToken"}});
  EXPECT_EQ(errorCode(check), 0) << check;
  EXPECT_EQ(attribute(check, "user", "username"), "demo");
}
