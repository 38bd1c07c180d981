#include "quorvelle/appkit/main_queue.h"

#include <QCoreApplication>
#include <QTimer>

namespace quorvelle::appkit {

void postToMainQueue(std::function<void()> work, QObject* context) {
  QObject* target = context ? context : QCoreApplication::instance();
  if (!target || !work) return;
  QTimer::singleShot(0, target, std::move(work));
}

}  // namespace quorvelle::appkit
