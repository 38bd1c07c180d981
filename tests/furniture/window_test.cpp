#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "furniture_fixture.h"
#include "quorvelle/furniture/ContentView.h"
#include "quorvelle/furniture/Window.h"

namespace {

using namespace std::chrono_literals;
using com::Mirrowdale::Quorvelle::ContentView;
using com::Mirrowdale::Quorvelle::Window;

class FurnitureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    nib = quorvelle::test::loadFurnitureNib();
    ASSERT_NE(nib, nullptr);
    window = dynamic_cast<Window*>(nib->window(QStringLiteral("uploadWindow")));
    ASSERT_NE(window, nullptr) << "the description's window class is ours";
    view = window->contentView();
    ASSERT_NE(view, nullptr);
    window->setClock([this] { return now; });
    QObject::connect(view, &ContentView::cursorRectsReset, [this] { ++rebuilds; });
    window->setAcceptsMouseMovedEvents(true);
    window->show();
  }
  void move(Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent e(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
  }

  std::unique_ptr<quorvelle::appkit::Nib> nib;
  Window* window = nullptr;
  ContentView* view = nullptr;
  std::chrono::nanoseconds now{5s};
  int rebuilds = 0;
};

TEST_F(FurnitureWindow, RebuildsAtMostOncePerTenthOfASecond) {
  EXPECT_TRUE(window->acceptsMouseMovedEvents());
  move();
  EXPECT_EQ(rebuilds, 1) << "the first movement rebuilds at once";
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  struct Step {
    std::chrono::nanoseconds after;  // since the previous step
    int total;                       // rebuilds so far
  };
  const Step steps[] = {
      {50ms, 1},   // too soon
      {50ms, 1},   // exactly 0.1 s after the rebuild: still not later than the interval
      {10ms, 2},   // 0.11 s after
      {100ms, 2},  // exactly the interval again
      {1ns, 3},
      {0ns, 3},  // a burst at one moment
  };
  for (const Step& s : steps) {
    now += s.after;
    move();
    EXPECT_EQ(rebuilds, s.total) << "at " << std::chrono::duration<double>(now).count() << " s";
  }
}

TEST_F(FurnitureWindow, OtherEventsNeverRebuild) {
  move();
  ASSERT_EQ(rebuilds, 1);
  now += 10s;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(window, &press);
  QApplication::sendEvent(window, &release);
  QApplication::sendEvent(window, &key);
  QApplication::sendEvent(window, &wheel);
  move(Qt::LeftButton);  // a drag
  EXPECT_EQ(rebuilds, 1);
}

// Records when the event itself is handled and when the clock is read.
class RecordingWindow : public Window {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  void mouseMoveEvent(QMouseEvent* e) override {
    log->push_back("handled");
    Window::mouseMoveEvent(e);
  }
};

TEST(FurnitureWindowOrder, TheEventIsHandledBeforeTheClockIsRead) {
  quorvelle::test::qtApplication();
  RecordingWindow window;
  std::vector<std::string> log;
  window.log = &log;
  new ContentView(&window);
  window.setClock([&] {
    log.push_back("clock");
    return std::chrono::nanoseconds(1s);
  });
  window.setAcceptsMouseMovedEvents(true);
  for (int i = 0; i < 2; ++i) {
    QMouseEvent e(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &e);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"handled", "clock", "handled", "clock"}))
      << "a throttled movement is still handled";
}

}  // namespace
