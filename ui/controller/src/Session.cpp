#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

bool WindowController::loginUserWithAccount(const QString&) { return false; }
void WindowController::loginToFlickr() {}
void WindowController::performLoginToFlickr(QObject*) {}
void WindowController::switchUser(QObject*) {}
void WindowController::closeSwitchUserWindow(QObject*) {}
void WindowController::switchUserSheetDidEnd(QWidget*, int, const QVariant&) {}
void WindowController::callDidFinish(quorvelle::flickr::Call*, const quorvelle::flickr::Response&) {}
void WindowController::callDidFail(quorvelle::flickr::Call*, int, const QString&) {}
void WindowController::callDidProgress(quorvelle::flickr::Call*, qint64, qint64) {}
void WindowController::updateUploadStatus() {}
std::int32_t WindowController::fileLimitSizeToUpload() const { return -1; }
std::int32_t WindowController::availablePhotosetsCount() const { return -1; }
std::int32_t WindowController::maxPhotosetsCount() const { return -1; }

}  // namespace com::Mirrowdale::Quorvelle
