// The upload window's content view: its whole visible area shows the arrow cursor.
#pragma once

#include <QWidget>

namespace com::Mirrowdale::Quorvelle {

class ContentView : public QWidget {
  Q_OBJECT
 public:
  explicit ContentView(QWidget* parent = nullptr);

  // Declares the cursor of the visible area anew: the arrow, nothing else.
  void resetCursorRects();

 signals:
  void cursorRectsReset();
};

}  // namespace com::Mirrowdale::Quorvelle
