// A second process for the store's tests: the running application "easel" with the
// module's store on top, as in the host.
//   preferences-defaults-child <defaults.plist> token <token> <account>
//   preferences-defaults-child <defaults.plist> quality <n>
//   preferences-defaults-child <defaults.plist> dump
#include <QCoreApplication>
#include <QTextStream>

#include "quorvelle/preferences/Defaults.h"

using com::Mirrowdale::Quorvelle::Defaults;
using quorvelle::appkit::Preferences;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("easel"));
  const QStringList args = app.arguments();
  if (args.size() < 3) return 2;
  Defaults defaults(Preferences::standard(), args[1]);
  QTextStream out(stdout);
  if (args[2] == QStringLiteral("token") && args.size() == 5) {
    defaults.setToken(args[3], args[4]);
    defaults.setLastUserAccount(args[4]);
  } else if (args[2] == QStringLiteral("quality") && args.size() == 4) {
    defaults.setJPEGQuality(args[3].toInt());
  } else if (args[2] == QStringLiteral("dump")) {
    for (const QString& account : defaults.registeredAccounts())
      out << account << u'=' << defaults.tokenForAccount(account).value_or(QStringLiteral("?")) << u' ';
    out << QStringLiteral("last=") << defaults.lastUserAccount().value_or(QStringLiteral("none"))
        << QStringLiteral(" quality=") << defaults.JPEGQuality() << Qt::endl;
    return 0;
  } else {
    return 2;
  }
  return defaults.lastSaveStatus().ok() ? 0 : 1;
}
