// The OAuth sign-in through the window: the same alerts and chain as the older sign-in,
// with the browser's redirect to the module's loopback listener ending the confirmation by
// itself, or the code-entry sheet when nothing listens; and the account it stores.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

#include <cstdlib>
#include <filesystem>

#include "oauth_fixture.h"
#include "quorvelle/flickr/response.h"
#include "quorvelle/preferences/Defaults.h"
#include "test_support.h"

namespace oauth_test {
namespace {

namespace flickr = quorvelle::flickr;
using flickr::test::waitUntil;
using session_test::openedAddresses;

// The browser approves on the service's page and is sent on to the listener, which ends
// the sign-in; the account is stored as an OAuth account, and the next window opening
// signs in with it without asking anything.
TEST_F(OAuthTest, TheBrowsersRedirectEndsTheSignInAndTheAccountIsStored) {
  runWindow([&] {
    const QUrl address = continueToAuthorization();
    ASSERT_TRUE(address.isValid());
    ASSERT_TRUE(waitForAlert("AuthorCont_title")) << "no confirmation after the temporary token";
    EXPECT_TRUE(controller_->isListeningForRedirect());
    // The listener finishes the step: the alert does not ask for Done.
    auto* text = sheet()->findChild<QLabel*>(QStringLiteral("alertInformativeText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), controller_->localized("AuthorContRedirect_message"));
    EXPECT_EQ(address.toString(QUrl::RemoveQuery),
              sandbox_->base().toString() + QStringLiteral("/services/oauth/authorize"));
    const QUrlQuery query(address);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("perms")), QStringLiteral("write"));
    ASSERT_TRUE(controller_->frob().has_value());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded),
              *controller_->frob());

    const Page approved = answerAuthorizationPage(address, QStringLiteral("demo"));
    ASSERT_EQ(approved.status, 302) << approved.body.toStdString();
    const QUrl back = approved.location;
    EXPECT_EQ(back.scheme(), QStringLiteral("http"));
    EXPECT_EQ(back.host(), QStringLiteral("127.0.0.1"));

    // Requests that are not the redirect change nothing: another path, or this path
    // without the code.
    QUrl elsewhere = back;
    elsewhere.setPath(QStringLiteral("/quorvelle/0123"));
    EXPECT_EQ(fetch(elsewhere).status, 404);
    QUrl withoutCode = back;
    withoutCode.setQuery(QString());
    EXPECT_EQ(fetch(withoutCode).status, 404);
    EXPECT_NE(alertTitled("AuthorCont_title"), nullptr)
        << "the confirmation ended without the code";

    const Page done = fetch(back);
    EXPECT_EQ(done.status, 200);
    EXPECT_TRUE(done.body.contains("You have authorized Quorvelle to use your Flickr account."))
        << done.body.toStdString();
    ASSERT_TRUE(waitForChainEnd()) << "the exchange, list and status did not follow the redirect";
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_EQ(controller_->context()->userId(), QStringLiteral("10000001@N00"));
    EXPECT_EQ(sheet(), nullptr) << "a sheet is left on the window";
    EXPECT_FALSE(controller_->isListeningForRedirect());
    EXPECT_EQ(fetch(back).status, 0) << "the listener still answers after its one redirect";
    EXPECT_EQ(openedAddresses().size(), 1);

    // What the controller keeps and what the preferences hold: the token and its secret
    // under OAuthAccounts, nothing under the older Accounts, and no secret in _token.
    const QString token = controller_->context()->token();
    const QString secret = controller_->context()->tokenSecret();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_FALSE(secret.isEmpty());
    EXPECT_TRUE(flickr::stringForKeyPath(*controller_->token(), u"auth.token.$") == token);
    EXPECT_TRUE(flickr::stringForKeyPath(*controller_->token(), u"auth.token_secret.$").isEmpty())
        << "the token's secret is kept in the signed-in answer";
    const QVariantMap stored = storedOnDisk();
    EXPECT_EQ(stored.value(QStringLiteral("LastUsedAccount")).toString(), QStringLiteral("demo"));
    const QVariantMap account =
        stored.value(QStringLiteral("OAuthAccounts")).toMap().value(QStringLiteral("demo")).toMap();
    EXPECT_TRUE(account.value(QStringLiteral("Token")).toString() == token)
        << "the stored token is not the new one";
    EXPECT_TRUE(account.value(QStringLiteral("TokenSecret")).toString() == secret)
        << "the stored secret is not the token's";
    EXPECT_FALSE(stored.value(QStringLiteral("Accounts")).toMap().contains(QStringLiteral("demo")))
        << "an OAuth token was stored among the older accounts";
  });

  // A new controller, as in the next session: the stored account is checked with
  // flickr.auth.oauth.checkToken and nothing is asked.
  const QString token = controller_->context()->token();
  makeController();
  runWindow([&] {
    ASSERT_TRUE(waitForChainEnd());
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_TRUE(controller_->context()->token() == token)
        << "the stored account's token is not the one in use";
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(openedAddresses().size(), 1) << "the browser was asked again";
  });
}

// The authorisation page clicked in headless Chromium, which is what $BROWSER runs here:
// the page sends the browser to the listener, the browser shows its answer, and the window
// goes on without anyone pressing Done.
TEST_F(OAuthTest, ApprovedInHeadlessChromiumTheRedirectCompletesTheSignIn) {
  const auto root = quorvelle::test::sourceDir();
  if (!std::filesystem::exists("/usr/bin/chromium"))
    GTEST_SKIP() << "/usr/bin/chromium is not installed";
  if (!std::filesystem::exists(root / "node_modules/playwright-core"))
    GTEST_SKIP() << "node_modules/playwright-core is missing (run scripts/setup)";
  const auto report = quorvelle::test::makeTempDir("chromium") / "report.json";
  setenv("OAUTH_AUTHORIZE_SCRIPT", (root / "tests/support/browser/authorize.mjs").c_str(), 1);
  setenv("OAUTH_BROWSER_REPORT", report.c_str(), 1);
  setenv("OAUTH_BROWSER_USER", "demo", 1);
  setenv("BROWSER", SESSION_FIXTURES "/approve_in_chromium.sh", 1);
  const std::string openCommand =
      std::getenv("QUORVELLE_OPEN_COMMAND") ? std::getenv("QUORVELLE_OPEN_COMMAND") : "";
  unsetenv("QUORVELLE_OPEN_COMMAND");

  runWindow([&] {
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"));
    ASSERT_TRUE(ui_test::pressButton(sheet(), "defaultButton"));
    ASSERT_TRUE(waitForAlert("AuthorCont_title"));
    // Nobody presses Done: the redirect ends the confirmation.
    ASSERT_TRUE(waitForChainEnd(120000)) << "the sign-in did not end after the browser's approval";
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_EQ(sheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(report); }, 60000))
        << "the browser driver did not finish";
    QFile file(QString::fromStdString(report.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray out = file.readAll();
    // What the browser showed last is the listener's page, not the service's.
    EXPECT_TRUE(out.contains("\"authorized\":true")) << out.toStdString();
    EXPECT_TRUE(out.contains("\"text\":\"You have authorized Quorvelle to use your Flickr account.\""))
        << out.toStdString();
    EXPECT_TRUE(out.contains("exit=0")) << out.toStdString();
  });
  if (!openCommand.empty()) setenv("QUORVELLE_OPEN_COMMAND", openCommand.c_str(), 1);
}

// Nothing listens: the service shows the code and the user enters it in the sheet. A
// wrong code is refused and the sign-in starts over; Cancel leaves the window.
TEST_F(OAuthTest, WithoutAListenerTheCodeShownByTheServiceIsEnteredInASheet) {
  controller_->setRedirectListeningAllowed(false);
  runWindow([&] {
    QUrl address = continueToAuthorization();
    ASSERT_TRUE(waitForSheet("_verifierWindow")) << "no code-entry sheet after the temporary token";
    EXPECT_FALSE(controller_->isListeningForRedirect());
    auto* field = sheet()->findChild<QLineEdit*>(QStringLiteral("_verifierField"));
    auto* ok = sheet()->findChild<QPushButton*>(QStringLiteral("_verifierOKButton"));
    ASSERT_TRUE(field && ok);
    EXPECT_FALSE(ok->isEnabled()) << "an empty code can be confirmed";
    Page page = answerAuthorizationPage(address, QStringLiteral("demo"));
    ASSERT_EQ(page.status, 200);
    ASSERT_FALSE(verifierOn(page.body).isEmpty())
        << "the page shows no code: " << page.body.toStdString();

    field->setText(QStringLiteral("000-000-000"));
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"))
        << "a refused code did not start the sign-in again";
    EXPECT_FALSE(controller_->token().has_value());

    address = continueToAuthorization(2);
    ASSERT_TRUE(waitForSheet("_verifierWindow"));
    field = sheet()->findChild<QLineEdit*>(QStringLiteral("_verifierField"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->text().isEmpty()) << "the refused code is still in the field";
    page = answerAuthorizationPage(address, QStringLiteral("demo"));
    const QString verifier = verifierOn(page.body);
    ASSERT_FALSE(verifier.isEmpty());
    // Pasted from the page with blanks around it.
    field->setText(u' ' + verifier + u' ');
    ASSERT_TRUE(ui_test::pressButton(sheet(), "_verifierOKButton"));
    ASSERT_TRUE(waitForChainEnd());
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_EQ(sheet(), nullptr);
  });

  // Cancel in the sheet is declining the authorisation: the window goes, nothing runs.
  makeController();
  controller_->setRedirectListeningAllowed(false);
  com::Mirrowdale::Quorvelle::Defaults::sharedInstance().setLastUserAccount(QString());
  runWindow([&] {
    continueToAuthorization(3);
    ASSERT_TRUE(waitForSheet("_verifierWindow"));
    ASSERT_TRUE(ui_test::pressButton(sheet(), "verifierCancelButton"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_FALSE(controller_->sharedCall()->isRunning());
  });
}

// A token the service has revoked: the check fails and a fresh sign-in starts, asking
// the user first; nothing of the revoked token stays in use.
TEST_F(OAuthTest, ARevokedTokenStartsAFreshSignIn) {
  // The last session's sign-in, stored as it would have been.
  runWindow([&] { signInThroughRedirect(QStringLiteral("demo")); });
  ASSERT_EQ(signedInUser(), QStringLiteral("demo"));
  const QString token = controller_->context()->token();
  ASSERT_FALSE(sandbox_
                   ->admin("POST", QStringLiteral("/admin/revoke"),
                           QByteArray("{\"token\":\"") + token.toUtf8() + "\"}")
                   .isNull());

  makeController();
  runWindow([&] {
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"))
        << "a revoked token did not start a new sign-in";
    EXPECT_FALSE(controller_->token().has_value());
    EXPECT_TRUE(controller_->context()->token().isEmpty()) << "the revoked token is still in use";
    EXPECT_TRUE(controller_->context()->tokenSecret().isEmpty());
    EXPECT_EQ(openedAddresses().size(), 1) << "the browser opened before the user agreed";
    // The fresh sign-in goes through and replaces the stored token.
    ASSERT_TRUE(ui_test::pressButton(sheet(), "defaultButton"));
    ASSERT_TRUE(waitForAlert("AuthorCont_title"));
    ASSERT_TRUE(waitUntil([] { return openedAddresses().size() == 2; }, 15000));
    const Page page =
        answerAuthorizationPage(QUrl(openedAddresses().at(1)), QStringLiteral("demo"));
    ASSERT_EQ(page.status, 302);
    ASSERT_EQ(fetch(page.location).status, 200);
    ASSERT_TRUE(waitForChainEnd());
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_FALSE(controller_->context()->token() == token);
    const QVariantMap account = storedOnDisk()
                                    .value(QStringLiteral("OAuthAccounts"))
                                    .toMap()
                                    .value(QStringLiteral("demo"))
                                    .toMap();
    EXPECT_TRUE(account.value(QStringLiteral("Token")).toString() ==
                controller_->context()->token());
  });
}

}  // namespace
}  // namespace oauth_test
