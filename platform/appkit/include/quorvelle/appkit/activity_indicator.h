// An indeterminate activity indicator: a busy bar while animating, an empty one when
// stopped.
#pragma once

#include <QProgressBar>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT ActivityIndicator : public QProgressBar {
  Q_OBJECT
 public:
  explicit ActivityIndicator(QWidget* parent = nullptr);

  void startAnimation();
  void stopAnimation();
  bool isAnimating() const { return animating_; }

 private:
  bool animating_ = false;
};

}  // namespace quorvelle::appkit
