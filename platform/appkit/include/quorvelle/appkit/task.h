// Child processes. A Task starts at once and runs beside us; when it ends, the task
// center tells every subscriber, on the main thread, which task ended. Dropping the Task
// handle does not stop the child unless asked to (it is then reaped quietly, without a
// notification, since its handle is gone).
#pragma once

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT Task : public QObject {
  Q_OBJECT
 public:
  enum class WhenDropped { KeepRunning, Terminate };

  explicit Task(QObject* parent = nullptr);
  ~Task() override;

  void setProgram(const QString& program) { program_ = program; }
  void setArguments(const QStringList& arguments) { arguments_ = arguments; }
  // The child's whole environment (start from QProcessEnvironment::systemEnvironment()
  // to change a copy of ours).
  void setEnvironment(const QProcessEnvironment& environment) { environment_ = environment; }
  // Standard output and error go to the null device.
  void setOutputDiscarded(bool discarded) { discardOutput_ = discarded; }
  void setWhenDropped(WhenDropped what) { whenDropped_ = what; }

  // Starts the child; StartFailed when it cannot be run. A task is launched once.
  Status launch();

  bool isRunning() const;
  qint64 processIdentifier() const;
  // After the end: the exit code, or the signal number for a child killed by a signal.
  int terminationStatus() const { return terminationStatus_; }
  bool endedBySignal() const { return endedBySignal_; }

  const QString& program() const { return program_; }
  const QStringList& arguments() const { return arguments_; }

 private:
  void finished(int exitCode, QProcess::ExitStatus status);

  QString program_;
  QStringList arguments_;
  QProcessEnvironment environment_;
  bool discardOutput_ = false;
  WhenDropped whenDropped_ = WhenDropped::KeepRunning;
  QProcess* process_ = nullptr;
  int terminationStatus_ = 0;
  bool endedBySignal_ = false;
};

class QUORVELLE_APPKIT_EXPORT TaskCenter : public QObject {
  Q_OBJECT
 public:
  static TaskCenter& instance();

 signals:
  // Every subscriber hears of every task; each compares the task with its own.
  void taskDidTerminate(quorvelle::appkit::Task* task);

 private:
  TaskCenter() = default;
  friend class Task;
};

}  // namespace quorvelle::appkit
