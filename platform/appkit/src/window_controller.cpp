#include "quorvelle/appkit/window_controller.h"

#include <QGuiApplication>
#include <QScreen>

namespace quorvelle::appkit {

WindowController::WindowController(QString nibFolder, QString windowName, QObject* parent)
    : QObject(parent), nibFolder_(std::move(nibFolder)), windowName_(std::move(windowName)) {}

WindowController::~WindowController() = default;

QWidget* WindowController::window() {
  if (!attempted_) {
    attempted_ = true;
    Result<std::unique_ptr<Nib>> loaded = loader_.load(nibFolder_);
    if (!loaded) {
      loadStatus_ = loaded.status();
    } else if (!loaded.value()->window(windowName_)) {
      loadStatus_ = Status::failure(ErrorCode::NotFound,
                                    QStringLiteral("%1 has no window named %2").arg(nibFolder_, windowName_));
    } else {
      nib_ = std::move(loaded.value());
      awakeFromNib();
    }
  }
  return nib_ ? nib_->window(windowName_) : nullptr;
}

void WindowController::centerWindow() {
  QWidget* w = window();
  if (!w) return;
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = w->frameGeometry().size();
  w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void WindowController::showWindow() {
  QWidget* w = window();
  if (!w) return;
  w->show();
  w->raise();
  w->activateWindow();
}

void WindowController::close() {
  if (QWidget* w = window()) w->close();
}

}  // namespace quorvelle::appkit
