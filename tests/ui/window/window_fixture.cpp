#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "test_support.h"

namespace window_test {

QString recorded() {
  QFile log(QString::fromStdString(quorvelle::test::recorderLog().string()));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll());
}

QWidget* visibleWindow(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName && w->isVisible()) return w;
  return nullptr;
}

QWidget* modalAlert() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("alertPanel") && w->isVisible() && !w->parentWidget()) return w;
  return nullptr;
}

void whenFound(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, find, act] {
    if (QWidget* w = find()) {
      timer->deleteLater();
      timer->stop();
      act(w);
      return;
    }
    if (++*tries > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

}  // namespace window_test
