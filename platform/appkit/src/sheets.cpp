#include "quorvelle/appkit/sheets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

#include <deque>
#include <map>
#include <memory>

namespace quorvelle::appkit {

namespace {

struct Request {
  QPointer<QWidget> sheet;
  SheetEnd didEnd;
  QVariant context;
  SheetOptions options;
  QPointer<QAbstractButton> cancel;
};

// Turns Escape and close requests into a press of the cancelling button, and keeps
// dialogs from rejecting themselves behind our back.
class SheetKeys : public QObject {
 public:
  SheetKeys(QObject* parent, QPointer<QAbstractButton> cancel, bool escapeCancels)
      : QObject(parent), cancel_(std::move(cancel)), escapeCancels_(escapeCancels) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      if (escapeCancels_ && cancel_ && cancel_->isEnabled()) cancel_->click();
      return true;
    }
    if (event->type() == QEvent::Close) {
      event->ignore();
      if (cancel_ && cancel_->isEnabled()) cancel_->click();
      return true;
    }
    return false;
  }

 private:
  QPointer<QAbstractButton> cancel_;
  bool escapeCancels_;
};

struct WindowSheets {
  QPointer<QWidget> window;
  std::unique_ptr<Request> attached;
  QPointer<SheetKeys> keys;
  std::deque<Request> waiting;
};

std::map<const QWidget*, WindowSheets>& registry() {
  static std::map<const QWidget*, WindowSheets> sheets;
  return sheets;
}

QAbstractButton* findCancelButton(QWidget* sheet) {
  for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
    if (button->property("keyEquivalent").toString() == QStringLiteral("Escape")) return button;
  return nullptr;
}

void attach(WindowSheets& slot, Request request) {
  QWidget* sheet = request.sheet;
  QWidget* window = slot.window;
  request.cancel = request.options.cancelButton ? request.options.cancelButton : findCancelButton(sheet);
  if (sheet->parentWidget() != window) {
    sheet->setParent(window, Qt::Dialog);
  } else if (!sheet->isWindow()) {
    sheet->setWindowFlags(Qt::Dialog);
  }
  sheet->setWindowModality(Qt::WindowModal);
  slot.keys = new SheetKeys(sheet, request.cancel, request.options.escapeCancels);
  sheet->installEventFilter(slot.keys);
  slot.attached = std::make_unique<Request>(std::move(request));
  // Centre the panel over its window, as a sheet would hang from it.
  sheet->adjustSize();
  const QRect frame = window->geometry();
  sheet->move(frame.center() - QPoint(sheet->width() / 2, sheet->height() / 2));
  sheet->show();
  sheet->raise();
  sheet->activateWindow();
}

WindowSheets* slotOfSheet(const QWidget* sheet) {
  for (auto& [key, slot] : registry())
    if (slot.attached && slot.attached->sheet == sheet) return &slot;
  return nullptr;
}

}  // namespace

void Sheets::begin(QWidget* sheet, QWidget* window, SheetEnd didEnd, QVariant context,
                   SheetOptions options) {
  if (!sheet || !window || isAttached(sheet)) return;
  auto& windows = registry();
  // Forget windows that went away.
  for (auto it = windows.begin(); it != windows.end();)
    it = it->second.window ? std::next(it) : windows.erase(it);
  WindowSheets& slot = windows[window];
  slot.window = window;
  Request request{sheet, std::move(didEnd), std::move(context), options, nullptr};
  if (slot.attached && slot.attached->sheet) {
    slot.waiting.push_back(std::move(request));
    return;
  }
  attach(slot, std::move(request));
}

void Sheets::end(QWidget* sheet, int returnCode) {
  WindowSheets* slot = slotOfSheet(sheet);
  if (!slot) {
    for (auto& [key, s] : registry())
      std::erase_if(s.waiting, [sheet](const Request& r) { return r.sheet == sheet; });
    return;
  }
  std::unique_ptr<Request> ended = std::move(slot->attached);
  if (slot->keys) delete slot->keys.data();
  QPointer<QWidget> window = slot->window;

  if (ended->didEnd) ended->didEnd(sheet, returnCode, ended->context);

  // The end handler may already have put the panel away, or attached it again.
  if (ended->sheet && !isAttached(ended->sheet)) {
    ended->sheet->hide();
    ended->sheet->setWindowModality(Qt::NonModal);
  }
  if (!window) return;
  auto found = registry().find(window.data());
  if (found == registry().end()) return;
  WindowSheets& current = found->second;
  while (!current.attached && !current.waiting.empty()) {
    Request next = std::move(current.waiting.front());
    current.waiting.pop_front();
    if (next.sheet) attach(current, std::move(next));
  }
}

bool Sheets::isAttached(const QWidget* sheet) { return sheet && slotOfSheet(sheet) != nullptr; }

QWidget* Sheets::attachedSheet(const QWidget* window) {
  auto found = registry().find(window);
  if (found == registry().end() || !found->second.attached) return nullptr;
  return found->second.attached->sheet;
}

int Sheets::waitingCount(const QWidget* window) {
  auto found = registry().find(window);
  return found == registry().end() ? 0 : static_cast<int>(found->second.waiting.size());
}

}  // namespace quorvelle::appkit
