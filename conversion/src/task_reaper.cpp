#include "task_reaper.h"

#include "quorvelle/appkit/task.h"
#include "quorvelle/conversion/output_folder.h"

namespace com::Mirrowdale::Quorvelle {

namespace appkit = quorvelle::appkit;

namespace {
int waiting = 0;
}

void TaskReaper::adopt(appkit::Task* task, const QString& file, const QString& folder) {
  if (!task) {
    removeOutput(file, folder);
    return;
  }
  if (!task->isRunning()) {
    removeOutput(file, folder);
    // The task may be the one whose end is being delivered right now.
    task->deleteLater();
    return;
  }
  new TaskReaper(task, file, folder);
}

int TaskReaper::pending() { return waiting; }

TaskReaper::TaskReaper(appkit::Task* task, QString file, QString folder)
    : task_(task), file_(std::move(file)), folder_(std::move(folder)) {
  ++waiting;
  // Parented to the center, which is never destroyed, so the reaper lives as long as needed.
  setParent(&appkit::TaskCenter::instance());
  task_->setParent(this);
  connect(&appkit::TaskCenter::instance(), &appkit::TaskCenter::taskDidTerminate, this, &TaskReaper::ended);
}

TaskReaper::~TaskReaper() {
  if (!done_) --waiting;
}

void TaskReaper::ended(appkit::Task* task) {
  if (task != task_ || done_) return;
  done_ = true;
  --waiting;
  disconnect(&appkit::TaskCenter::instance(), nullptr, this, nullptr);
  removeOutput(file_, folder_);
  // Deferred: the task is still delivering its end when this runs.
  deleteLater();
}

}  // namespace com::Mirrowdale::Quorvelle
