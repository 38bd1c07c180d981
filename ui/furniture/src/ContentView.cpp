#include "quorvelle/furniture/ContentView.h"

namespace com::Mirrowdale::Quorvelle {

ContentView::ContentView(QWidget* parent) : QWidget(parent) {}

void ContentView::resetCursorRects() {
  // A widget's cursor covers its whole area, which is what is visible of it.
  setCursor(Qt::ArrowCursor);
  emit cursorRectsReset();
}

}  // namespace com::Mirrowdale::Quorvelle
