// The upload window: on mouse movement it has its content view declare the arrow cursor
// again, at most once per tenth of a second of a monotonic clock (wall-clock jumps must
// not stop or flood the rebuilds). Events are always handled first; the throttle never
// delays or swallows one.
#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace com::Mirrowdale::Quorvelle {

class ContentView;

class Window : public QWidget {
  Q_OBJECT
 public:
  using Clock = std::function<std::chrono::nanoseconds()>;
  static constexpr std::chrono::milliseconds kCursorUpdateInterval{100};

  explicit Window(QWidget* parent = nullptr);

  // Without it the window hears of no mouse movement without a button held.
  void setAcceptsMouseMovedEvents(bool accepts);
  bool acceptsMouseMovedEvents() const { return hasMouseTracking(); }

  // The content view: the first ContentView inside the window, or null.
  ContentView* contentView() const;

  // Replaces the monotonic clock (for a predictable sequence of moments).
  void setClock(Clock clock) { clock_ = std::move(clock); }

 protected:
  bool event(QEvent* event) override;

 private:
  Clock clock_;
  std::optional<std::chrono::nanoseconds> _lastCursorUpdate;  // none until the first rebuild
};

}  // namespace com::Mirrowdale::Quorvelle
