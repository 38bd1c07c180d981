#include "quorvelle/ui/WindowController.h"

#include "quorvelle/appkit/check_list.h"

namespace com::Mirrowdale::Quorvelle {

WindowController& WindowController::sharedController() {
  static WindowController* controller = new WindowController(QString());
  return *controller;
}

WindowController::WindowController(QString resourcesFolder, QObject* parent)
    : Base(resourcesFolder + QStringLiteral("/QuorvelleUI.nib"), QStringLiteral("uploadWindow"), parent),
      resourcesFolder_(std::move(resourcesFolder)) {}

WindowController::~WindowController() = default;

void WindowController::setPluginController(IPluginController* controller) { _pluginController = controller; }
void WindowController::showWindow() {}
void WindowController::showAboutBox() {}
void WindowController::runModalForWindow(QWidget*) {}
void WindowController::showAlertWithTitle(const QString&, const QString&, const QString&, const QString&,
                                          const QString&, const QString&, QWidget*) {}
void WindowController::showAlertWithTitle(const QString&, const QString&, const QString&, const QString&,
                                          const QString&, const QString&) {}
void WindowController::alertDidEnd(QWidget*, int, const QString&) {}
void WindowController::cancel(QObject*) {}
void WindowController::help(QObject*) {}
void WindowController::windowWillClose(QWidget*) {}
bool WindowController::performAction(const QString&, QObject*) { return false; }
QString WindowController::localized(const QString& key) const { return strings_.lookup(key); }
void WindowController::awakeFromNib() {}
bool WindowController::eventFilter(QObject* watched, QEvent* event) { return Base::eventFilter(watched, event); }
void WindowController::connectActions() {}
QIcon WindowController::alertIcon() { return {}; }

}  // namespace com::Mirrowdale::Quorvelle
