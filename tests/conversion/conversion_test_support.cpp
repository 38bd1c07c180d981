/*
 * Shared helpers for the conversion tests. They create one QApplication on first use and wait on
 * the event loop until a condition holds or a timeout passes. A controller serves a fixed path and
 * size and counts the string holders it hands out and gets back, and a delegate records each
 * result along with whether the converted file existed at that moment.
 */
#include "conversion_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

#include <cstdlib>

namespace conversion_test {

void qtApplication() {
  if (QApplication::instance()) return;
  // argc and argv are static because QApplication keeps references to them for as long as it
  // lives, and the application made here is never deleted.
  static int argc = 1;
  static char name[] = "conversion-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > seconds * 1000LL) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Deferred deletions are flushed on every pass, so objects released with deleteLater are gone
    // while the test is still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

com::Mirrowdale::Quorvelle::StringHolder* FixedController::GetDocumentPath() {
  if (!path) return nullptr;
  ++handedOut;
  text_ = *path;
  // The holder points into text_, so its pointer stays valid only until the next GetDocumentPath
  // call replaces the text.
  holder_ = {text_.c_str(), text_.size()};
  return &holder_;
}

bool FixedController::GetDocumentSize(double* width, double* height) {
  if (!size) return false;
  *width = size->first;
  *height = size->second;
  return true;
}

void FixedController::ReleaseString(com::Mirrowdale::Quorvelle::StringHolder* holder) {
  // Only this controller's own holder counts as released; any other pointer is ignored.
  if (holder == &holder_) ++released;
}

void RecordingDelegate::fileManagerDidConvertFile(com::Mirrowdale::Quorvelle::FileManager& manager, bool result) {
  const auto path = manager.convertedFilePath();
  calls.push_back({&manager, result, path, path && exists(*path)});
  if (then) then(manager);
}

bool exists(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(u'/')); }

void setEnv(const char* name, const QString& value) {
  if (value.isNull()) ::unsetenv(name);
  else ::setenv(name, QFile::encodeName(value).constData(), 1);
}

}  // namespace conversion_test
