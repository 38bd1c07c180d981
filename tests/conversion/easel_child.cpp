/*
 * Starts a headless easel process for the conversion tests, with plug-ins read from an empty
 * folder and all output merged into a log file, then waits up to a minute for it to become
 * reachable. The destructor stops the child. runScript sends script text through the built
 * osascript runner and returns its exit code and trimmed output, and askHost wraps a get query in
 * that call.
 */
#include "easel_child.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "test_support.h"

namespace conversion_test {

namespace {
QString fromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

EaselChild::EaselChild(const QStringList& documents, const QStringList& extraArguments) {
  log_ = fromPath(quorvelle::test::makeTempDir("easel") / "easel.log");
  QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--plugins"),
                           fromPath(quorvelle::test::makeTempDir("no-plugins"))};
  for (const QString& d : documents) arguments << QStringLiteral("--open") << d;
  arguments << extraArguments;
  process_.setProgram(fromPath(quorvelle::test::binDir() / "easel"));
  process_.setArguments(arguments);
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.setStandardOutputFile(log_);
  process_.start();
  if (!process_.waitForStarted()) return;
  const QString socket = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")) +
                         QStringLiteral("/easel-scripting/Adobe%20Photoshop%20CS3.sock");
  QElapsedTimer timer;
  timer.start();
  // Ready means the log has printed its scripts line and the scripting socket under
  // XDG_RUNTIME_DIR exists. If the child exits or a minute passes first, ready_ stays false.
  while (timer.elapsed() < 60000 && process_.state() == QProcess::Running) {
    if (log().contains(QStringLiteral("scripts for \"")) && QFileInfo::exists(socket)) {
      ready_ = true;
      return;
    }
    QThread::msleep(20);
  }
}

EaselChild::~EaselChild() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();  // SIGTERM to this child's own process id
  // The child gets 30 seconds to end after SIGTERM before it is killed, and the final wait
  // collects it so no process is left behind.
  if (!process_.waitForFinished(30000)) process_.kill();
  process_.waitForFinished();
}

QString EaselChild::log() const {
  QFile f(log_);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString realRunner() { return fromPath(quorvelle::test::binDir() / "osascript"); }

RunnerResult runScript(const QString& script) {
  QProcess p;
  p.start(realRunner(), {QStringLiteral("-e"), script});
  RunnerResult r;
  // On a timeout, exitCode stays -1 and out stays empty. A crash also gives -1, but keeps whatever
  // the runner had printed.
  if (!p.waitForFinished(120000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return r;
}

QString askHost(const QString& what) {
  return runScript(QStringLiteral("tell application \"Adobe Photoshop CS3\" to get ") + what).out;
}

}  // namespace conversion_test
