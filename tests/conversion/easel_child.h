// A real `easel --headless` child for the conversion tests, and the real runner for queries.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace conversion_test {

class EaselChild {
 public:
  // Starts easel on `documents` and waits until its script endpoint is there.
  explicit EaselChild(const QStringList& documents, const QStringList& extraArguments = {});
  ~EaselChild();
  bool ready() const { return ready_; }
  QString log() const;

 private:
  QProcess process_;
  QString log_;
  bool ready_ = false;
};

struct RunnerResult {
  int exitCode = -1;
  QString out;
};

QString realRunner();  // build/bin/osascript
RunnerResult runScript(const QString& script);
// `tell application "Adobe Photoshop CS3" to get WHAT`, trimmed.
QString askHost(const QString& what);

}  // namespace conversion_test
