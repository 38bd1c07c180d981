#include "quorvelle/appkit/task.h"

#include <sys/wait.h>

namespace quorvelle::appkit {

TaskCenter& TaskCenter::instance() {
  // Never destroyed, so children handed over to it on drop are never killed by it.
  static TaskCenter* center = new TaskCenter;
  return *center;
}

Task::Task(QObject* parent) : QObject(parent), environment_(QProcessEnvironment::systemEnvironment()) {}

Task::~Task() {
  if (!process_) return;
  process_->disconnect(this);
  if (process_->state() == QProcess::NotRunning) {
    delete process_;
    return;
  }
  if (whenDropped_ == WhenDropped::Terminate) {
    process_->kill();
    process_->waitForFinished(1000);
    delete process_;
    return;
  }
  // QProcess kills its child when destroyed; hand it to the center, which keeps it until
  // the child ends by itself.
  QProcess* orphan = process_;
  orphan->setParent(&TaskCenter::instance());
  QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
}

Status Task::launch() {
  if (process_)
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("the task was already launched"));
  process_ = new QProcess(this);
  process_->setProgram(program_);
  process_->setArguments(arguments_);
  process_->setProcessEnvironment(environment_);
  if (discardOutput_) {
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
  }
  process_->setStandardInputFile(QProcess::nullDevice());
  connect(process_, &QProcess::finished, this, &Task::finished);
  process_->start();
  if (!process_->waitForStarted(-1)) {
    const QString why = process_->errorString();
    process_->disconnect(this);
    delete process_;
    process_ = nullptr;
    return Status::failure(ErrorCode::StartFailed, QStringLiteral("%1: %2").arg(program_, why));
  }
  return {};
}

bool Task::isRunning() const { return process_ && process_->state() != QProcess::NotRunning; }

qint64 Task::processIdentifier() const { return process_ ? process_->processId() : 0; }

void Task::finished(int exitCode, QProcess::ExitStatus status) {
  endedBySignal_ = status == QProcess::CrashExit;
  terminationStatus_ = exitCode;
  emit TaskCenter::instance().taskDidTerminate(this);
}

}  // namespace quorvelle::appkit
