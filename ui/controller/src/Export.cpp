#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

QString describeByteCount(std::uint32_t) { return {}; }

void WindowController::export_(QObject*) {}
void WindowController::fileManagerDidConvertFile(FileManager&, bool) {}
void WindowController::uploadFile() {}
void WindowController::uploadDidProgress(quint32, quint32, const QVariant&) {}
void WindowController::uploadDidComplete(const QString&, const QVariant&) {}
void WindowController::uploadDidFail(int, const QString&, const QVariant&) {}
void WindowController::uploadDidCancel(const QVariant&) {}
void WindowController::uploadCompleted() {}
void WindowController::progressControllerDidStop(ProgressController&) {}

}  // namespace com::Mirrowdale::Quorvelle
