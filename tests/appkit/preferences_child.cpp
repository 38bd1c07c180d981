// A second process for the preferences tests: reads or writes one key of the running
// application's store, the way any program linked with the windowing layer would.
//   appkit-preferences-child <application-id> get <key>
//   appkit-preferences-child <application-id> set <key> int|bool|string <value>
#include <QCoreApplication>
#include <QTextStream>

#include "quorvelle/appkit/preferences.h"

using quorvelle::appkit::Preferences;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) return 2;
  QCoreApplication::setApplicationName(args[1]);
  Preferences& store = Preferences::standard();
  QTextStream out(stdout);
  if (args[2] == QStringLiteral("get")) {
    const QVariant value = store.value(args[3]);
    out << QString::fromLatin1(value.typeName() ? value.typeName() : "none") << u' ' << value.toString()
        << Qt::endl;
    return 0;
  }
  if (args[2] == QStringLiteral("set") && args.size() == 6) {
    QVariant value;
    if (args[4] == QStringLiteral("int"))
      value = args[5].toLongLong();
    else if (args[4] == QStringLiteral("bool"))
      value = args[5] == QStringLiteral("true");
    else
      value = args[5];
    const auto status = store.setValue(args[3], value);
    if (!status.ok()) {
      out << status.message() << Qt::endl;
      return 1;
    }
    return 0;
  }
  return 2;
}
