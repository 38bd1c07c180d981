#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

void PhotosetCell::setObjectValue(const QVariant& value) { objectValue_ = value; }

void WindowController::updatePhotosetList() {}
int WindowController::numberOfRowsInTableView(const QObject*) const { return 0; }
QVariant WindowController::tableView(const QObject*, const QString&, int) const { return {}; }
void WindowController::photosetCellClicked(QObject*) {}
void WindowController::addNewPhotoset(QObject*) {}
void WindowController::closeNewPhotosetWindow(QObject*) {}
void WindowController::addNewPhotosetSheetDidEnd(QWidget*, int, const QVariant&) {}
bool WindowController::processNextSelectedPhotoset() { return false; }
void WindowController::setUpPhotosetTable() {}
void WindowController::reloadPhotosetTable() {}

}  // namespace com::Mirrowdale::Quorvelle
