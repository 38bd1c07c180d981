// What the window tests share: the recorder's log, a stand-in plug-in controller without a
// document, and a way to act on a window that appears while a modal loop blocks the test.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

#include "conversion_test_support.h"

namespace window_test {

// Everything the recorder was asked to open so far, one line per request.
QString recorded();

// The visible top-level window with that object name, or null.
QWidget* visibleWindow(const QString& objectName);

// Runs `act` once `find` answers a window, polling from the event loop of whatever modal
// loop is running; gives up after a few seconds (the test then sees what did not happen).
void whenFound(std::function<QWidget*()> find, std::function<void(QWidget*)> act);

// The application-modal alert panel on screen, or null.
QWidget* modalAlert();

class NoDocument : public conversion_test::FixedController {
 public:
  bool HasOpenDocument() override { return false; }
};

}  // namespace window_test
