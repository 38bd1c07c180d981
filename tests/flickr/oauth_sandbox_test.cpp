// The OAuth sign-in against the real flickr-sandbox, as the window will run it: temporary
// token, the authorisation page answered as a browser does (out of band, or redirected to
// a loopback address), the exchange, then calls and an upload signed with the account's
// token; and the refusals a user can meet on the way.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include "flickr_test_support.h"
#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"
#include "sandbox_session.h"
#include "test_support.h"

using namespace quorvelle::flickr;
using namespace quorvelle::flickr::test;

namespace {

struct Page {
  int status = 0;
  QByteArray body;
  QUrl location;
};

// What the browser gets back when the user presses a button of the authorisation page.
Page answerPage(const QUrl& authorizationUrl, const QString& decision = QStringLiteral("authorize")) {
  // A manager is created for each call, and redirects are not followed. A 302 to the loopback
  // callback then comes back as it is, and the test can read its Location header instead of a
  // reply from the callback address.
  QNetworkAccessManager network;
  network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QUrl target = authorizationUrl;
  QUrlQuery form(authorizationUrl);  // oauth_token and perms, as the page's hidden fields
  // The form fields are taken from the authorisation URL's query before the query is cleared. They
  // travel in the POST body, and the request goes to the bare scheme, host and path.
  target.setQuery(QString());
  // These are the demo account's credentials. The exchanges later expect username "demo" and its
  // nsid back.
  form.addQueryItem(QStringLiteral("username"), QStringLiteral("demo"));
  form.addQueryItem(QStringLiteral("password"), QStringLiteral("demo"));
  // The decision is "authorize" by default. The refusal test passes "deny" to press the other
  // button.
  form.addQueryItem(QStringLiteral("decision"), decision);
  QNetworkRequest request(target);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-www-form-urlencoded"));
  // The body is the fully encoded form query, so a token or decision containing reserved
  // characters arrives percent-encoded, as a browser would send it.
  QNetworkReply* reply = network.post(request, form.query(QUrl::FullyEncoded).toUtf8());
  // Spins the event loop until the reply finishes, for at most 10 seconds.
  waitUntil([&] { return reply->isFinished(); }, 10000);
  // The Location header is read as a URL and is empty unless the page redirects. Only the
  // loopback-callback case expects one.
  Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->header(QNetworkRequest::LocationHeader).toUrl()};
  // Deleting a finished reply is left to the user in Qt. It happens here only after the status,
  // body and location have been copied into the Page.
  delete reply;
  return page;
}

// Scrapes the out-of-band code from the page's element with id "verifier". It returns an empty
// string when the element is absent, for example on a page that shows no code.
QString verifierOn(const QByteArray& page) {
  const auto m = QRegularExpression(QStringLiteral("<strong id=\"verifier\">([^<]+)</strong>"))
                     .match(QString::fromUtf8(page));
  return m.hasMatch() ? m.captured(1) : QString();
}

// Runs one sign-in step on a fresh Call and waits up to 30 seconds for its first report. A report
// count other than one after the short settle fails the test. On success the result carries
// finished and the response; otherwise it carries the first failure's code and detail. On a
// timeout it is a default CallEnd.
CallEnd runStep(Context& context, const std::function<void(Call&)>& step) {
  Call call(&context);
  CallReports reports(call);
  step(call);
  CallEnd end;
  if (!waitUntil([&] { return reports.count() > 0; }, 30000)) {
    ADD_FAILURE() << "the step never reported";
    return end;
  }
  // The pause gives a late second report time to arrive, so the count check below can catch a step
  // that reports twice.
  settle(50);
  EXPECT_EQ(reports.count(), 1);
  // A finished report is preferred. Otherwise the single report counted above must be a failure.
  if (!reports.finished.isEmpty()) {
    end.finished = true;
    end.response = reports.finished.first();
  } else {
    end.code = reports.failures.first().code;
    end.detail = reports.failures.first().detail;
  }
  return end;
}

// One sandbox process, started on a fresh temporary store, serves the whole suite. Each test
// builds its own context, so tokens and temporary secrets do not carry over between tests.
class FlickrOAuth : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    const auto store = quorvelle::test::makeTempDir("store");
    std::string why;
    // The sandbox is released to a raw static pointer so it lives from SetUpTestSuite to
    // TearDownTestSuite. On failure, why holds the reason, which SetUp prints.
    sandbox_ = Sandbox::start({QStringLiteral("--store"), QString::fromStdString(store.string())}, &why).release();
    if (!sandbox_) startError_ = why;
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }
  void SetUp() override {
    // Each test stops here with the start error when the sandbox did not come up, before any use
    // of sandbox_.
    ASSERT_NE(sandbox_, nullptr) << startError_;
    context_ = makeContext(kSecret);
  }
  // Builds an OAuth-flow context aimed at the sandbox's base address with the given application
  // secret. The refusal test passes a different secret to get a signature refusal from the
  // service.
  static std::unique_ptr<Context> makeContext(const QString& secret) {
    auto context = std::make_unique<Context>(kApiKey, secret, Endpoints::fromBase(sandbox_->base()),
                                             AuthFlow::OAuth);
    context->setTransferOptions(quickOptions());
    return context;
  }

  // The whole sign-in with the out-of-band code; the exchange's answer.
  CallEnd signIn(Context& context) {
    // The first failing step's end is returned as it is. A missing login URL gives a default,
    // unfinished CallEnd. The temporary token is read from the "frob.$" key path.
    const CallEnd asked = runStep(context, [](Call& c) { c.requestToken(QStringLiteral("oob")); });
    if (!asked.finished) return asked;
    const QString temporary = stringForKeyPath(asked.response.dictionary, u"frob.$");
    const auto url = context.loginUrl(temporary, QStringLiteral("write"), false);
    if (!url) return {};
    const QString verifier = verifierOn(answerPage(*url).body);
    return runStep(context, [&](Call& c) { c.accessToken(temporary, verifier); });
  }

  // The statics are inline, so the suite-wide sandbox pointer and start message need no definition
  // outside the class.
  static inline Sandbox* sandbox_ = nullptr;
  static inline std::string startError_;
  std::unique_ptr<Context> context_;
};

}  // namespace

TEST_F(FlickrOAuth, OutOfBandSignInThenSignedCallsAndAnUpload) {
  const CallEnd asked = runStep(*context_, [](Call& c) { c.requestToken(QStringLiteral("oob")); });
  ASSERT_TRUE(asked.finished) << asked.code << " " << asked.detail.toStdString();
  const QString temporary = stringForKeyPath(asked.response.dictionary, u"frob.$");
  ASSERT_FALSE(temporary.isEmpty());
  // After requestToken the context holds the temporary token's secret, which the exchange needs
  // for signing.
  ASSERT_TRUE(context_->requestTokenSecret(temporary));
  // What the window reads and stores never holds the temporary token's secret.
  EXPECT_FALSE(asked.response.document.contains(context_->requestTokenSecret(temporary)->toUtf8()));

  const auto url = context_->loginUrl(temporary, QStringLiteral("write"), true);
  ASSERT_TRUE(url);
  // The browser answers with the default "authorize" decision. The out-of-band page comes back 200
  // with the code on it rather than redirecting.
  const Page page = answerPage(*url);
  ASSERT_EQ(page.status, 200) << page.body.toStdString();
  const QString verifier = verifierOn(page.body);
  ASSERT_FALSE(verifier.isEmpty()) << page.body.toStdString();

  // A code with blanks around it, as pasted from the page, still works.
  const CallEnd exchanged = runStep(*context_, [&](Call& c) { c.accessToken(temporary, u' ' + verifier + u'\n'); });
  ASSERT_TRUE(exchanged.finished) << exchanged.code << " " << exchanged.detail.toStdString();
  const QVariantMap& d = exchanged.response.dictionary;
  const QString token = stringForKeyPath(d, u"auth.token.$");
  ASSERT_FALSE(token.isEmpty());
  EXPECT_FALSE(stringForKeyPath(d, u"auth.token_secret.$").isEmpty());
  EXPECT_EQ(stringForKeyPath(d, u"auth.user._username"), u"demo");
  EXPECT_EQ(stringForKeyPath(d, u"auth.user._nsid"), u"10000001@N00");
  EXPECT_EQ(stringForKeyPath(d, u"auth.user._fullname"), u"Demo User");
  // After the exchange the context itself holds the account's token, token secret and user id. The
  // calls that follow need no further setup.
  EXPECT_EQ(context_->token(), token);
  EXPECT_EQ(context_->tokenSecret(), stringForKeyPath(d, u"auth.token_secret.$"));
  EXPECT_EQ(context_->userId(), u"10000001@N00");
  EXPECT_FALSE(context_->requestTokenSecret(temporary));  // used up

  // A stored account coming back: a new context with the token and its secret.
  auto later = makeContext(kSecret);
  // The later context is given only the token and its secret. checkToken then confirms that the
  // pair signs and that its permission is "write".
  later->setToken(token, context_->tokenSecret());
  const CallEnd check = runCall(*later, QStringLiteral("flickr.auth.oauth.checkToken"));
  ASSERT_TRUE(check.finished) << check.code << " " << check.detail.toStdString();
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"auth.token.$"), token);
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"auth.user._username"), u"demo");
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"auth.user._nsid"), u"10000001@N00");
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"oauth.perms.$"), u"write");
  // The user id is filled on the later context even though setToken gave it only the token pair.
  EXPECT_EQ(later->userId(), u"10000001@N00");

  Uploader uploader(later.get());
  UploadReports uploads(uploader);
  // The title mixes accents, CJK text, an emoji and the characters & = + that the signature
  // encoding must escape. getInfo later checks that it arrives unchanged.
  const QString title = QStringLiteral("Café 東京 🌅 a&b=c+d");
  // The file is 300 * 1024 = 307200 bytes. The tags value holds a quoted phrase with a space
  // inside.
  ASSERT_TRUE(uploader.start(makeFile(QStringLiteral("o.jpg"), 300 * 1024),
                             {{QStringLiteral("title"), title}, {QStringLiteral("tags"), QStringLiteral("x \"y z\"")}}));
  ASSERT_TRUE(waitUntil([&] { return uploads.ends() > 0; }));
  // When no upload completed, the first failure's detail is printed, or nothing if there was none.
  ASSERT_EQ(uploads.completed.size(), 1)
      << (uploads.failures.isEmpty() ? std::string() : uploads.failures[0].detail.toStdString());
  const QString photoId = uploads.completed[0];

  const CallEnd created = runCall(*later, QStringLiteral("flickr.photosets.create"),
                                  {QStringLiteral("title"), title, QStringLiteral("primary_photo_id"), photoId,
                                   QStringLiteral("auth"), nullMarker()});
  ASSERT_TRUE(created.finished) << created.code << " " << created.detail.toStdString();
  const CallEnd info = runCall(*later, QStringLiteral("flickr.photos.getInfo"), {QStringLiteral("photo_id"), photoId});
  ASSERT_TRUE(info.finished) << info.code;
  EXPECT_EQ(stringForKeyPath(info.response.dictionary, u"photo.title.$"), title);
  const CallEnd status = runCall(*later, QStringLiteral("flickr.people.getUploadStatus"));
  EXPECT_TRUE(status.finished) << status.code << " " << status.detail.toStdString();
}

TEST_F(FlickrOAuth, LoopbackCallbackReceivesTheVerifierFromTheRedirect) {
  // The callback is a loopback http address, which requestToken accepts, unlike the example.com
  // and file addresses of the refusal test.
  const QString callback = QStringLiteral("http://127.0.0.1:45678/quorvelle");
  const CallEnd asked = runStep(*context_, [&](Call& c) { c.requestToken(callback); });
  ASSERT_TRUE(asked.finished) << asked.code;
  const QString temporary = stringForKeyPath(asked.response.dictionary, u"frob.$");
  const Page page = answerPage(*context_->authorizationUrl(temporary, QStringLiteral("write")));
  // With a callback, the authorised page answers 302 to that address instead of showing the code.
  ASSERT_EQ(page.status, 302);
  // Comparing without the query checks that the redirect goes to exactly the callback's scheme,
  // host, port and path.
  EXPECT_EQ(page.location.toString(QUrl::RemoveQuery), callback);
  const QUrlQuery redirect(page.location);
  // The full decoding lets a token containing encoded characters compare equal to the raw
  // temporary token.
  EXPECT_EQ(redirect.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded), temporary);
  const QString verifier = redirect.queryItemValue(QStringLiteral("oauth_verifier"));
  const CallEnd exchanged = runStep(*context_, [&](Call& c) { c.accessToken(temporary, verifier); });
  ASSERT_TRUE(exchanged.finished) << exchanged.code;
  EXPECT_EQ(stringForKeyPath(exchanged.response.dictionary, u"auth.user._username"), u"demo");
}

TEST_F(FlickrOAuth, RefusalsReachTheCallerWithTheirCodes) {
  // Refused before anything is sent.
  struct Local {
    const char* name;
    std::function<void(Call&)> step;
  } locals[] = {
      {"return address elsewhere", [](Call& c) { c.requestToken(QStringLiteral("http://example.com/cb")); }},
      {"return address not http", [](Call& c) { c.requestToken(QStringLiteral("file:///tmp/x")); }},
      {"exchange not started here", [](Call& c) { c.accessToken(QStringLiteral("72157-x"), QStringLiteral("1")); }},
  };
  // Each of these steps ends with invalidArgument: a callback host other than loopback, a scheme
  // other than http, and an exchange for a temporary token this context never asked for.
  for (const auto& l : locals) {
    SCOPED_TRACE(l.name);
    const CallEnd end = runStep(*context_, l.step);
    EXPECT_FALSE(end.finished);
    EXPECT_EQ(end.code, errc::invalidArgument);
  }
  Context legacy(kApiKey, kSecret, Endpoints::fromBase(sandbox_->base()), AuthFlow::Legacy);
  // A legacy-flow context refuses requestToken even with the "oob" callback.
  EXPECT_EQ(runStep(legacy, [](Call& c) { c.requestToken(QStringLiteral("oob")); }).code, errc::invalidArgument);

  // A wrong application secret: the service refuses the signature.
  auto wrong = makeContext(QStringLiteral("0000000000000000"));
  const CallEnd badSignature = runStep(*wrong, [](Call& c) { c.requestToken(QStringLiteral("oob")); });
  EXPECT_EQ(badSignature.code, 96) << badSignature.detail.toStdString();

  // A wrong code: like a frob that does not work, 108.
  const CallEnd asked = runStep(*context_, [](Call& c) { c.requestToken(QStringLiteral("oob")); });
  ASSERT_TRUE(asked.finished);
  const QString temporary = stringForKeyPath(asked.response.dictionary, u"frob.$");
  EXPECT_EQ(runStep(*context_, [&](Call& c) { c.accessToken(temporary, QStringLiteral("0")); }).code, 108);
  // Denied on the page: the exchange fails the same way.
  const Page denied = answerPage(*context_->authorizationUrl(temporary, QStringLiteral("write")), QStringLiteral("deny"));
  // A denial still answers 200. The refusal only shows at the exchange.
  EXPECT_EQ(denied.status, 200);
  EXPECT_EQ(runStep(*context_, [&](Call& c) { c.accessToken(temporary, QStringLiteral("0")); }).code, 108);

  // A signed-in account whose token is revoked, or whose secret is not the token's.
  const CallEnd signedIn = signIn(*context_);
  ASSERT_TRUE(signedIn.finished) << signedIn.code;
  const QString token = context_->token();
  const QString secret = context_->tokenSecret();
  // Only the token secret is wrong, so the signature no longer matches. The failure's detail must
  // not echo the token.
  context_->setToken(token, QStringLiteral("not-the-secret"));
  const CallEnd badSecret = runCall(*context_, QStringLiteral("flickr.people.getUploadStatus"));
  EXPECT_EQ(badSecret.code, 96);
  EXPECT_FALSE(badSecret.detail.contains(token));
  // Putting the right secret back and succeeding shows that the 96 came from the secret alone. The
  // 98s below therefore come from the revocation.
  context_->setToken(token, secret);
  ASSERT_TRUE(runCall(*context_, QStringLiteral("flickr.people.getUploadStatus")).finished);
  // The admin answer must not be null for the revocation to be taken as done.
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/revoke"),
                               QByteArray("{\"token\":\"") + token.toUtf8() + "\"}").isNull());
  EXPECT_EQ(runCall(*context_, QStringLiteral("flickr.auth.oauth.checkToken")).code, 98);
  EXPECT_EQ(runCall(*context_, QStringLiteral("flickr.people.getUploadStatus")).code, 98);
}

TEST_F(FlickrOAuth, CancelOfAStepReportsOnlyTheCancel) {
  // Every method ("*") is delayed by 1500 ms. Cancelling at about 100 ms must give exactly one
  // report, errc::cancelled. Waiting another 1800 ms, past the delay, shows that the late answer
  // adds no second report.
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults"),
                               R"({"kind":"delay","method":"*","ms":1500})").isNull());
  Call call(context_.get());
  CallReports reports(call);
  call.requestToken(QStringLiteral("oob"));
  settle(100);
  call.cancel();
  EXPECT_EQ(reports.count(), 1);
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::cancelled);
  settle(1800);
  EXPECT_EQ(reports.count(), 1);
  // Clears the delay so it does not slow the tests that run after this one.
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
}
