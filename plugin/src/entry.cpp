// The plug-in's only exported symbol: every call from the host arrives here.
#include <memory>

#include "hostsdk/hostsdk.h"
#include "module_state.h"
#include "plugin_controller.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

// Only "Shutdown" destroys the controller. Its teardown calls the host, which may already be
// gone when the library is unloaded without one, so unloading leaves it alone.
struct ControllerSlot {
  std::unique_ptr<PluginController> controller;
  ~ControllerSlot() { (void)controller.release(); }
  explicit operator bool() const { return controller != nullptr; }
  PluginController* operator->() const { return controller.get(); }
};
ControllerSlot gController;

bool equal(const HostBasicSuite* basic, const char* a, const char* b) {
  return basic->isEqual(a, b) != 0;
}

void dispatch(const HostBasicSuite* basic, const char* caller, const char* selector,
              const HostPluginMessage& message) {
  if (equal(basic, caller, HOST_CALLER_INTERFACE)) {
    if (equal(basic, selector, HOST_SELECTOR_ABOUT)) {
      if (gController) gController->OpenAboutBox();
    } else if (equal(basic, selector, HOST_SELECTOR_STARTUP)) {
      if (!gController) {
        gController.controller = std::make_unique<PluginController>(message.pluginRef);
        setLiveController(gController.controller.get());
      }
    } else if (equal(basic, selector, HOST_SELECTOR_SHUTDOWN)) {
      if (gController) {
        // Callbacks that still arrive during or after the teardown find no live controller.
        setLiveController(nullptr);
        gController.controller.reset();
      }
    }
  } else if (equal(basic, selector, HOST_SELECTOR_DO_IT)) {
    if (gController) gController->OpenUploadWindow();
  }
}

}  // namespace

}  // namespace com::Mirrowdale::Quorvelle

extern "C" HOST_PLUGIN_EXPORT HostErr AutoPluginMain(const char* caller, const char* selector,
                                                     void* message) {
  namespace Q = com::Mirrowdale::Quorvelle;
  auto* record = static_cast<const HostPluginMessage*>(message);
  if (!record || !record->basicSuite || !record->basicSuite->isEqual) return HOST_ERR_PARAM;
  Q::setBasicSuite(record->basicSuite);
  try {
    Q::dispatch(record->basicSuite, caller, selector, *record);
    return 0;
  } catch (...) {
    return HOST_ERR_PARAM;
  }
}
