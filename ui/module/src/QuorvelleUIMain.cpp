// The interface module's entry: fills the plug-in's table with the three functions through
// which the plug-in reaches the window controller. Nothing thrown inside the module may
// cross into the plug-in or the host, so every function of the table catches everything.
#include "quorvelle/appkit/controls.h"
#include "quorvelle/bridge/ui_entry_table.h"
#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

template <class Work>
int guarded(Work work) noexcept {
  try {
    work(WindowController::sharedController());
  } catch (...) {
    // Dropped on purpose: the plug-in has no way to show it, and the host must go on.
  }
  return 0;
}

int setPluginControllerEntry(IPluginController* controller) noexcept {
  return guarded([controller](WindowController& c) { c.setPluginController(controller); });
}

int showWindowEntry() noexcept {
  return guarded([](WindowController& c) { c.showWindow(); });
}

int showAboutBoxEntry() noexcept {
  return guarded([](WindowController& c) { c.showAboutBox(); });
}

}  // namespace

}  // namespace com::Mirrowdale::Quorvelle

extern "C" __attribute__((visibility("default"))) int QuorvelleUIMain(
    void* /*reserved*/, com::Mirrowdale::Quorvelle::UIEntryTable* table) noexcept {
  namespace Q = com::Mirrowdale::Quorvelle;
  if (!table) return Q::kUIEntryNoTable;
  table->reserved = nullptr;
  table->setPluginController = &Q::setPluginControllerEntry;
  table->showWindow = &Q::showWindowEntry;
  table->showAboutBox = &Q::showAboutBoxEntry;
  // The windows need a widget application in the host; the table stays written either way.
  try {
    if (!quorvelle::appkit::applicationKitAvailable()) return Q::kUIEntryNoApplicationKit;
  } catch (...) {
    return Q::kUIEntryNoApplicationKit;
  }
  return Q::kUIEntryOK;
}
