// A sandbox with signed-in accounts, shared by the tests of one program: the accounts are
// signed in through the real frob chain (getFrob, the authorisation form, getToken).
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "flickr_test_support.h"

namespace quorvelle::flickr::test {

struct Account {
  QString token;
  QString nsid;
  QString username;
};

// Runs one call to its end and answers its only report; fails the test on a second one.
struct CallEnd {
  bool finished = false;
  Response response;
  int code = 0;
  QString detail;
};
CallEnd runCall(Context& context, const QString& method, const QVariantList& arguments = {});

// Answers the form post the user's browser makes on the authorisation page.
bool authorizeInBrowser(const QUrl& loginUrl, const QString& username, const QString& password);

// Signs username in through the frob chain; an empty token when anything failed.
Account signIn(Context& context, const QString& username, const QString& password);

// Options that keep tests quick: short backoff and stall timeouts.
TransferOptions quickOptions();

// A file of size bytes under the private temporary folder.
QString makeFile(const QString& name, qint64 size);

}  // namespace quorvelle::flickr::test
