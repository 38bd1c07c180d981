#include "plugin_controller.h"

#include <new>

#include "maker_menu.h"
#include "module_state.h"
#include "suite_table.h"
#include "view_controller.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

// The host must offer its UIHooks suite for the plug-in to show windows; the suite itself is
// not used, so it is handed back at once.
bool hostOffersUIHooks() {
  const HostBasicSuite* basic = basicSuite();
  if (!basic || !basic->acquireSuite) return false;
  const void* suite = nullptr;
  const HostErr err =
      basic->acquireSuite(HOST_UIHOOKS_SUITE_NAME, HOST_UIHOOKS_SUITE_VERSION, &suite);
  if (err != 0) return false;
  if (basic->releaseSuite) basic->releaseSuite(HOST_UIHOOKS_SUITE_NAME, HOST_UIHOOKS_SUITE_VERSION);
  return suite != nullptr;
}

}  // namespace

PluginController::PluginController(HostPluginRef ref) : pluginRef(ref) {
  try {
    if (!hostOffersUIHooks()) throw std::bad_alloc();
    if (RegisterNotifier() != 0) throw std::bad_alloc();
  } catch (...) {
    // No destructor runs for a half-made object: give back what was acquired here.
    ReleaseAllSuites();
    throw;
  }
}

PluginController::~PluginController() {
  try {
    RemoveMakerMenu(*this);
  } catch (...) {
  }
  try {
    UnregisterNotifier();
  } catch (...) {
    ReleaseAllSuites();
  }
  viewController.reset();
}

HostErr PluginController::RegisterNotifier() {
  if (notifierRegistered) return 0;
  const HostControlSuite& control = controlSuite();
  const HostErr err = control.addNotify(pluginRef, HOST_EVENT_ALL, &OnHostNotification, this);
  if (err == 0) notifierRegistered = true;
  return err;
}

HostErr PluginController::UnregisterNotifier() {
  HostErr result = 0;
  if (notifierRegistered) {
    result = controlSuite().removeNotify(pluginRef, HOST_EVENT_ALL);
    if (result == 0) notifierRegistered = false;
  }
  ReleaseAllSuites();
  return result;
}

void PluginController::EnsureViewController() {
  if (viewController) return;
  viewController = std::make_unique<ViewControllerImpl>(this);
}

int PluginController::OpenUploadWindow() {
  try {
    EnsureViewController();
    viewController->ShowWindow();
    return kWindowOpened;
  } catch (...) {
    return kWindowFailed;
  }
}

int PluginController::OpenAboutBox() {
  try {
    EnsureViewController();
    viewController->ShowAboutBox();
    return kWindowOpened;
  } catch (...) {
    return kWindowFailed;
  }
}

void PluginController::OnMenuTrigger() {
  if (menuInstalled) return;
  menuInstalled = true;  // one attempt only, even if it fails
  try {
    InstallMenuItem(*this);
  } catch (...) {
  }
}

extern "C" void OnHostNotification(HostEventID event, HostDescriptor, int32_t, void* data) {
  if (event != HOST_EVENT_NOTIFY || !data) return;
  PluginController* controller = liveController();
  if (static_cast<PluginController*>(data) != controller) return;
  controller->OnMenuTrigger();
}

}  // namespace com::Mirrowdale::Quorvelle
