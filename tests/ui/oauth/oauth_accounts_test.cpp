// Accounts and keys with OAuth: stored OAuth accounts beside the older ones (and files
// written before OAuth), which account each flow offers, and the application key from the
// environment or the "Flickr Application Key" sheet.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <ostream>

#include "oauth_fixture.h"
#include "quorvelle/appkit/preferences.h"
#include "quorvelle/flickr/endpoints.h"
#include "quorvelle/flickr/response.h"
#include "quorvelle/preferences/Defaults.h"

namespace oauth_test {
namespace {

namespace flickr = quorvelle::flickr;
using com::Mirrowdale::Quorvelle::Defaults;
using flickr::test::waitUntil;
using session_test::openedAddresses;

struct StoredCase {
  const char* name;
  const char* secret;  // stored with the keeper's token
  bool revoked;
  bool signsIn;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class StoredOAuthAccount : public OAuthTest, public ::testing::WithParamInterface<StoredCase> {};

// The stored account is checked with its own token and secret; one the service no longer
// accepts (revoked, or a secret that is not the token's) starts the sign-in over.
TEST_P(StoredOAuthAccount, IsCheckedAndSignsInOrStartsOver) {
  const StoredCase& c = GetParam();
  Defaults& defaults = Defaults::sharedInstance();
  defaults.setOAuthCredentials(QString::fromLatin1(kKeeperToken), QString::fromLatin1(c.secret),
                               QString::fromLatin1(kKeeper));
  defaults.setLastUserAccount(QString::fromLatin1(kKeeper));
  if (c.revoked) {
    ASSERT_FALSE(sandbox_
                     ->admin("POST", QStringLiteral("/admin/revoke"),
                             QByteArray("{\"token\":\"") + kKeeperToken + "\"}")
                     .isNull());
  }
  runWindow([&] {
    if (c.signsIn) {
      ASSERT_TRUE(waitForChainEnd());
      EXPECT_EQ(signedInUser(), QString::fromLatin1(kKeeper));
      EXPECT_EQ(controller_->photosets().size(), 1);
      EXPECT_EQ(controller_->fileLimitSizeToUpload(), 5120);
      EXPECT_TRUE(contextHoldsToken(kKeeperToken));
      EXPECT_TRUE(controller_->context()->tokenSecret() == QString::fromLatin1(c.secret));
      EXPECT_EQ(sheet(), nullptr);
    } else {
      ASSERT_TRUE(waitForAlert("AuthorizationStart_title"));
      EXPECT_FALSE(controller_->token().has_value());
      EXPECT_TRUE(controller_->context()->token().isEmpty());
    }
    EXPECT_TRUE(openedAddresses().isEmpty());
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredOAuthAccount,
                         ::testing::Values(StoredCase{"Valid", kKeeperSecret, false, true},
                                           StoredCase{"Revoked", kKeeperSecret, true, false},
                                           StoredCase{"NotTheTokensSecret", "another-secret", false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A preferences file as the older sign-in wrote it, before OAuth existed: an account
// with its token string, last used.
class OldPreferencesFile : public OAuthTest {
 protected:
  void SetUp() override {
    ui_test::application();
    const QString path = quorvelle::appkit::Preferences::pathForIdentifier(
        quorvelle::appkit::Preferences::applicationIdentifier());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>QuorvelleDefaults</key>
	<dict>
		<key>Accounts</key>
		<dict>
			<key>nosets</key>
			<string>20000001-fixture-nosets</string>
		</dict>
		<key>ContentTypeID</key>
		<integer>1</integer>
		<key>FileFormatID</key>
		<integer>0</integer>
		<key>JPEGQuality</key>
		<integer>10</integer>
		<key>LastUsedAccount</key>
		<string>nosets</string>
		<key>Privacy</key>
		<integer>1</integer>
		<key>ResizeLongestSizeTo</key>
		<integer>0</integer>
		<key>SafetyLevelID</key>
		<integer>1</integer>
		<key>ShouldTagWithQuorvelle</key>
		<true/>
	</dict>
</dict>
</plist>
)");
    file.close();
    OAuthTest::SetUp();
  }

  QStringList offeredAccounts() {
    controller_->switchUser(nullptr);
    QStringList names;
    if (auto* popUp =
            sheet() ? sheet()->findChild<QComboBox*>(QStringLiteral("_usersPopUp")) : nullptr)
      for (int i = 0; i < popUp->count(); ++i) names << popUp->itemText(i);
    return names;
  }

  void useFlow(const char* flow) {
    setenv("QUORVELLE_FLICKR_AUTH", flow, 1);
    makeController();
  }
};

TEST_F(OldPreferencesFile, StillSignsInAndNeitherFlowTakesTheOthersAccount) {
  // The older sign-in reads the file as it always did.
  useFlow("legacy");
  runWindow([&] {
    ASSERT_TRUE(waitForChainEnd()) << "the stored account of the old file did not sign in";
    EXPECT_EQ(signedInUser(), QStringLiteral("nosets"));
    EXPECT_TRUE(contextHoldsToken("20000001-fixture-nosets"));
  });

  // OAuth never sends the older token: it asks for an authorisation of its own.
  useFlow("oauth");
  runWindow([&] {
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"))
        << "OAuth did not ask for its own authorisation";
    EXPECT_TRUE(controller_->context()->token().isEmpty());
    ASSERT_TRUE(ui_test::pressButton(sheet(), "alternateButton"));
  });
  runWindow([&] {
    signInThroughRedirect(QStringLiteral("demo"));
    EXPECT_EQ(signedInUser(), QStringLiteral("demo"));
    EXPECT_EQ(offeredAccounts(), QStringList{QStringLiteral("demo")});
  });
  // The older accounts are as the file had them; the OAuth one sits beside them.
  const QVariantMap stored = storedOnDisk();
  EXPECT_EQ(stored.value(QStringLiteral("Accounts")).toMap().keys(),
            QStringList{QStringLiteral("nosets")});
  EXPECT_TRUE(
      stored.value(QStringLiteral("Accounts")).toMap().value(QStringLiteral("nosets")).toString() ==
      QStringLiteral("20000001-fixture-nosets"))
      << "the older account's token changed";
  EXPECT_EQ(stored.value(QStringLiteral("OAuthAccounts")).toMap().keys(),
            QStringList{QStringLiteral("demo")});

  // Back on the older sign-in: only its own accounts are offered, and the last used
  // account (an OAuth one) is not signed in with anything.
  useFlow("legacy");
  runWindow([&] {
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"));
    EXPECT_TRUE(controller_->context()->token().isEmpty())
        << "the OAuth token went to the older sign-in";
    ASSERT_TRUE(ui_test::pressButton(sheet(), "alternateButton"));
  });
  showBare();
  EXPECT_EQ(offeredAccounts(), QStringList{QStringLiteral("nosets")});
  ASSERT_TRUE(ui_test::pressButton(sheet(), "_loginButton"));
  ASSERT_TRUE(waitForChainEnd());
  EXPECT_EQ(signedInUser(), QStringLiteral("nosets"));
}

// The user's own key: from the environment, it signs OAuth (and the sign-in works with
// it), while the older sign-in keeps the built-in key its tokens were issued to.
TEST_F(OAuthTest, TheKeyFromTheEnvironmentSignsOAuthOnly) {
  setenv("QUORVELLE_FLICKR_API_KEY", kOwnKey.toLatin1().constData(), 1);
  setenv("QUORVELLE_FLICKR_API_SECRET", kOwnSecret.toLatin1().constData(), 1);
  makeController();
  EXPECT_EQ(controller_->context()->apiKey(), kOwnKey);
  runWindow([&] { signInThroughRedirect(QStringLiteral("demo")); });
  EXPECT_EQ(signedInUser(), QStringLiteral("demo"));

  // Only the key without its secret is no key.
  unsetenv("QUORVELLE_FLICKR_API_SECRET");
  makeController();
  EXPECT_EQ(controller_->context()->apiKey(), kBuiltInKey);

  setenv("QUORVELLE_FLICKR_API_SECRET", kOwnSecret.toLatin1().constData(), 1);
  setenv("QUORVELLE_FLICKR_AUTH", "legacy", 1);
  makeController();
  EXPECT_EQ(controller_->context()->apiKey(), kBuiltInKey);
}

// The "Flickr Application Key" sheet stores the key and its secret, never shows the secret
// again, keeps it when only the key is shown back, and an empty key returns to the
// built-in one; a change of key while signed in starts the sign-in over.
TEST_F(OAuthTest, TheApplicationKeySheetStoresTheKeyAndTheSignInUsesIt) {
  showBare();
  auto* open = window()->findChild<QPushButton*>(QStringLiteral("applicationKeyButton"));
  ASSERT_NE(open, nullptr);
  open->click();
  ASSERT_TRUE(waitForSheet("_applicationKeyWindow"));
  auto* key = sheet()->findChild<QLineEdit*>(QStringLiteral("_apiKeyField"));
  auto* secret = sheet()->findChild<QLineEdit*>(QStringLiteral("_apiSecretField"));
  auto* save = sheet()->findChild<QPushButton*>(QStringLiteral("_applicationKeyOKButton"));
  ASSERT_TRUE(key && secret && save);
  EXPECT_TRUE(key->text().isEmpty());
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  key->setText(kOwnKey);
  EXPECT_FALSE(save->isEnabled()) << "a key without a secret can be saved";
  secret->setText(kOwnSecret);
  EXPECT_TRUE(save->isEnabled());
  save->click();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(controller_->context()->apiKey(), kOwnKey);
  EXPECT_TRUE(secret->text().isEmpty()) << "the secret stays in the sheet";
  const QVariantMap stored = storedOnDisk();
  EXPECT_EQ(stored.value(QStringLiteral("FlickrAPIKey")).toString(), kOwnKey);
  EXPECT_TRUE(stored.value(QStringLiteral("FlickrAPISecret")).toString() == kOwnSecret);

  // Shown again: the key, but not the secret; saving as it is keeps the stored secret.
  open->click();
  ASSERT_TRUE(waitForSheet("_applicationKeyWindow"));
  EXPECT_EQ(key->text(), kOwnKey);
  EXPECT_TRUE(secret->text().isEmpty());
  EXPECT_TRUE(save->isEnabled());
  save->click();
  EXPECT_TRUE(Defaults::sharedInstance().applicationKey().has_value());
  EXPECT_TRUE(Defaults::sharedInstance().applicationKey()->second == kOwnSecret);
  window()->close();

  // A new session signs with the stored key: the service knows it, so the sign-in works.
  makeController();
  EXPECT_EQ(controller_->context()->apiKey(), kOwnKey);
  Defaults::sharedInstance().setLastUserAccount(QString());
  runWindow([&] { signInThroughRedirect(QStringLiteral("demo")); });
  EXPECT_EQ(signedInUser(), QStringLiteral("demo"));

  // An empty key goes back to the built-in one and forgets the stored pair.
  showBare();
  open = window()->findChild<QPushButton*>(QStringLiteral("applicationKeyButton"));
  open->click();
  ASSERT_TRUE(waitForSheet("_applicationKeyWindow"));
  sheet()->findChild<QLineEdit*>(QStringLiteral("_apiKeyField"))->clear();
  ASSERT_TRUE(ui_test::pressButton(sheet(), "_applicationKeyOKButton"));
  EXPECT_EQ(controller_->context()->apiKey(), kBuiltInKey);
  EXPECT_FALSE(storedOnDisk().contains(QStringLiteral("FlickrAPIKey")));
  EXPECT_FALSE(storedOnDisk().contains(QStringLiteral("FlickrAPISecret")));
  // The signed-in account's token was issued to the other key: the sign-in starts over.
  ASSERT_TRUE(waitForAlert("AuthorizationStart_title")) << "the account stays signed in under another key";
  EXPECT_FALSE(controller_->token().has_value());
  EXPECT_TRUE(controller_->context()->token().isEmpty());
}

// Flickr itself has no use for the built-in key with OAuth: the sheet asks for the user's
// own before anything is sent, and Cancel there leaves the window. (The client is pointed
// at a closed loopback port all the same, so nothing could leave this machine.)
TEST_F(OAuthTest, FlickrItselfAsksForTheUsersOwnKeyFirst) {
  unsetenv("QUORVELLE_FLICKR_BASE_URL");
  makeController();
  controller_->context()->setEndpoints(
      flickr::Endpoints::fromBase(QUrl(QStringLiteral("http://127.0.0.1:9"))));
  runWindow([&] {
    ASSERT_TRUE(waitForAlert("AuthorizationStart_title"));
    ASSERT_TRUE(ui_test::pressButton(sheet(), "defaultButton"));
    ASSERT_TRUE(waitForSheet("_applicationKeyWindow"))
        << "the sign-in went on with the built-in key";
    EXPECT_FALSE(controller_->sharedCall()->isRunning());
    ASSERT_TRUE(ui_test::pressButton(sheet(), "applicationKeyCancelButton"));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(openedAddresses().isEmpty());
  });
  setenv("QUORVELLE_FLICKR_BASE_URL", sandbox_->base().toString().toUtf8().constData(), 1);
}

}  // namespace
}  // namespace oauth_test
