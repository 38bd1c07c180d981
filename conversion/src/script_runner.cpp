#include "quorvelle/conversion/script_runner.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace com::Mirrowdale::Quorvelle {

QString scriptRunnerPath() {
  const QString chosen = qEnvironmentVariable("QUORVELLE_OSASCRIPT");
  if (!chosen.isEmpty()) return chosen;
  const QString system = QStringLiteral("/usr/bin/osascript");
  if (QFileInfo(system).isExecutable()) return system;
  const QString found = QStandardPaths::findExecutable(QStringLiteral("osascript"));
  return found.isEmpty() ? QStringLiteral("osascript") : found;
}

QProcessEnvironment scriptRunnerEnvironment(const QProcessEnvironment& base) {
  QProcessEnvironment environment = base;
  environment.insert(QStringLiteral("NSUnbufferedIO"), QStringLiteral("YES"));
  environment.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("en_US.UTF-8"));
  environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  return environment;
}

}  // namespace com::Mirrowdale::Quorvelle
