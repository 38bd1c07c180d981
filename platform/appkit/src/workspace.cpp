#include "quorvelle/appkit/workspace.h"

#include <QDesktopServices>
#include <QProcess>

namespace quorvelle::appkit {

namespace {

QString environment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)).trimmed(); }

// Runs a user-given command line with `target`, detached: it outlives us.
Status runCommand(const QString& commandLine, const QString& target) {
  QStringList words = QProcess::splitCommand(commandLine);
  if (words.isEmpty())
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("empty open command"));
  bool substituted = false;
  for (QString& word : words)
    if (word.contains(QStringLiteral("%s"))) {
      word.replace(QStringLiteral("%s"), target);
      substituted = true;
    }
  if (!substituted) words.append(target);
  const QString program = words.takeFirst();
  if (!QProcess::startDetached(program, words))
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("cannot run %1").arg(program));
  return {};
}

}  // namespace

Status openURL(const QUrl& url) {
  if (!url.isValid())
    return Status::failure(ErrorCode::Malformed, QStringLiteral("not a valid address"));
  const QString text = url.toString(QUrl::FullyEncoded);
  if (const QString command = environment("QUORVELLE_OPEN_COMMAND"); !command.isEmpty())
    return runCommand(command, text);
  if (const QString browser = environment("BROWSER"); !browser.isEmpty())
    return runCommand(browser, text);
  if (!QDesktopServices::openUrl(url))
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("no browser opened %1").arg(text));
  return {};
}

Status openFile(const QString& path) {
  if (path.isEmpty()) return Status::failure(ErrorCode::NotFound, QStringLiteral("no file"));
  if (const QString command = environment("QUORVELLE_OPEN_COMMAND"); !command.isEmpty())
    return runCommand(command, path);
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("nothing opened %1").arg(path));
  return {};
}

}  // namespace quorvelle::appkit
