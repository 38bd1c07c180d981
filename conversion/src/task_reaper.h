// Keeps watching a conversion's child after its FileManager has let go of it (a second
// convert, or the FileManager destroyed while the child runs). When the child ends, its
// output file and private folder are removed and the reaper deletes itself; nobody is told.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quorvelle::appkit {
class Task;
}

namespace com::Mirrowdale::Quorvelle {

class TaskReaper : public QObject {
 public:
  // Takes the task over; when it has already ended, cleans up at once.
  static void adopt(quorvelle::appkit::Task* task, const QString& file, const QString& folder);

  // Reapers still waiting for their child.
  static int pending();

  // Runs `work` now when no adopted child runs, else once the last of them has ended; it is
  // dropped if `context` is gone by then. Conversions wait for each other this way: two
  // scripts at once share the host's current document and would copy each other's duplicate.
  static void whenIdle(QObject* context, std::function<void()> work);

 private:
  TaskReaper(quorvelle::appkit::Task* task, QString file, QString folder);
  ~TaskReaper() override;
  void ended(quorvelle::appkit::Task* task);

  quorvelle::appkit::Task* task_;
  QString file_;
  QString folder_;
  bool done_ = false;
};

}  // namespace com::Mirrowdale::Quorvelle
