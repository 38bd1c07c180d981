// Application-modal loops, nested like a stack: runForWindow() blocks its caller in a
// loop of its own until stop() (or stopWithCode()) ends the innermost one. While a loop
// runs, its window is application-modal (every other window of the process is blocked,
// except the window's own sheets); when it ends, the window stays on screen and becomes
// an ordinary window again. Work posted to the main queue runs inside these loops too.
#pragma once

#include <QWidget>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT Modal {
 public:
  static constexpr int Stopped = -1000;  // what runForWindow() returns after stop()

  // Shows the window (if hidden), makes it application-modal and runs a loop until it is
  // stopped. Returns the stop code.
  static int runForWindow(QWidget* window);

  // Ends the innermost running loop; does nothing when none runs.
  static void stop();
  static void stopWithCode(int code);

  static int depth();
  // The window of the innermost loop, or null.
  static QWidget* currentWindow();

  // Changes a window's modality so that it takes effect now, also when it is visible
  // (the window system only applies modality when a window is shown). Sheets attached
  // to it are shown again.
  static void setModality(QWidget* window, Qt::WindowModality modality);
};

}  // namespace quorvelle::appkit
