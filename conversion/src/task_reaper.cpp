#include "task_reaper.h"

#include <QPointer>

#include <utility>
#include <vector>

#include "quorvelle/appkit/task.h"
#include "quorvelle/conversion/output_folder.h"

namespace com::Mirrowdale::Quorvelle {

namespace appkit = quorvelle::appkit;

namespace {
int waiting = 0;

struct IdleWork {
  QPointer<QObject> context;
  std::function<void()> work;
};
std::vector<IdleWork>& idleQueue() {
  static std::vector<IdleWork> queue;
  return queue;
}

void runIdleWork() {
  // Work may adopt new children; what it queues waits for those.
  std::vector<IdleWork> ready;
  ready.swap(idleQueue());
  for (auto& item : ready) {
    if (waiting > 0) {
      idleQueue().push_back(std::move(item));
      continue;
    }
    if (item.context) item.work();
  }
}
}  // namespace

void TaskReaper::whenIdle(QObject* context, std::function<void()> work) {
  if (waiting == 0) {
    work();
    return;
  }
  idleQueue().push_back({context, std::move(work)});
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
  if (waiting == 0) runIdleWork();
}

}  // namespace com::Mirrowdale::Quorvelle
