// One QApplication per test program (offscreen platform, set by the shared test main).
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

namespace quorvelle::test {

inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "quorvelle-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or a generous limit passes; answers `done()`.
// The limit only stops a broken test from hanging; nothing asserts on time.
inline bool processEventsUntil(const std::function<bool()>& done, int limitMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace quorvelle::test
