#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

void WindowController::populateForm() {}
void WindowController::saveCurrentSettings() {}
void WindowController::privacyChanged(QObject*) {}
void WindowController::fileFormatChanged(QObject*) {}
void WindowController::qualityChanged(QObject*) {}
int WindowController::jpegQuality() const { return 0; }
std::uint32_t WindowController::limitSize() const { return 0; }
void WindowController::controlTextDidChange(QObject*) {}

}  // namespace com::Mirrowdale::Quorvelle
