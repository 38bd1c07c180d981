// What the OAuth sign-in tests share: the session fixture with the OAuth flow chosen, and
// the user's side of the authorisation page (the form the browser posts, the redirect it
// follows) done by hand where a real browser is not the point.
//
// Tokens and secrets are compared, never printed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "session_fixture.h"

namespace oauth_test {

// Seeded in fixtures/accounts.json: an account holding an OAuth token, and a second
// application key as a user would get for themselves.
inline constexpr const char* kKeeper = "keeper";
inline constexpr const char* kKeeperToken = "30000001-fixture-keeper-oauth";
inline constexpr const char* kKeeperSecret = "fixture-keeper-secret";
inline const QString kOwnKey = QStringLiteral("5e0f9c2b7a61d4e38b0c6a1f9d2e7b43");
inline const QString kOwnSecret = QStringLiteral("c81d4f7e2a9b0635");
inline const QString kBuiltInKey = QStringLiteral("a7c41b3e9d05f28c6e1b7a94d3c0f562");

struct Page {
  int status = 0;  // 0: no answer (nothing listening)
  QByteArray body;
  QUrl location;
};

// Signs in on the authorisation page and presses a button, as the page's form does.
Page answerAuthorizationPage(const QUrl& address, const QString& user,
                             const QString& decision = QStringLiteral("authorize"));
// A plain GET, following no redirect.
Page fetch(const QUrl& address);
// The code the page shows when the sign-in asked for none to be sent back ("oob").
QString verifierOn(const QByteArray& page);

// The module's dictionary as the preferences file on disk holds it now.
QVariantMap storedOnDisk();

class OAuthTest : public session_test::SessionTest {
 protected:
  // QUORVELLE_FLICKR_AUTH=oauth and no key of the user's own in the environment, before
  // the controller is made.
  void SetUp() override;
  void TearDown() override;

  // From the opened window through "AuthorizeRequest" to the temporary token: answers the
  // authorisation address the browser was given (the n-th opened), or an empty one.
  QUrl continueToAuthorization(int opened = 1);
  // The whole sign-in of `user` with the redirect followed by hand, inside runWindow.
  void signInThroughRedirect(const QString& user);

  QWidget* sheetNamed(const char* objectName);
  bool waitForSheet(const char* objectName, int timeoutMs = 20000);
};

}  // namespace oauth_test
