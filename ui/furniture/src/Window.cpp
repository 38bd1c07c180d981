#include "quorvelle/furniture/Window.h"

#include <QMouseEvent>

#include "quorvelle/furniture/ContentView.h"

namespace com::Mirrowdale::Quorvelle {

Window::Window(QWidget* parent)
    : QWidget(parent), clock_([] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
      }) {}

void Window::setAcceptsMouseMovedEvents(bool accepts) {
  setMouseTracking(accepts);
  if (ContentView* view = contentView()) view->setMouseTracking(accepts);
}

ContentView* Window::contentView() const { return findChild<ContentView*>(); }

bool Window::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // A move with a button held is a drag, not a mouse-moved event.
  if (event->type() == QEvent::MouseMove &&
      static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
    const std::chrono::nanoseconds now = clock_();
    // Integer time, so "exactly one interval later" is not rounded into "later".
    if (!_lastCursorUpdate || now - *_lastCursorUpdate > kCursorUpdateInterval) {
      if (ContentView* view = contentView()) view->resetCursorRects();
      _lastCursorUpdate = now;
    }
  }
  return handled;
}

}  // namespace com::Mirrowdale::Quorvelle
