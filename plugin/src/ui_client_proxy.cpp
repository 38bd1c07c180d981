#include "ui_client_proxy.h"

#include <new>

#include "quorvelle/cf/bundle.h"

namespace com::Mirrowdale::Quorvelle {

namespace cf = quorvelle::cf;

namespace {

bool complete(const UIEntryTable& table) {
  return table.setPluginController && table.showWindow && table.showAboutBox;
}

}  // namespace

UIClientProxy::UIClientProxy() {
  entryTable = UIEntryTable{};
  if (std::shared_ptr<cf::Bundle> own = cf::Bundle::withIdentifier(kPluginBundleIdentifier)) {
    if (auto location = own->resourcePath(kUIModuleName, kUIModuleType)) {
      if (auto bundle = cf::Bundle::create(*location)) moduleBundle = bundle.value();
    }
  }

  bool started = false;
  if (moduleBundle && moduleBundle->loadExecutable()) {
    if (auto entry = reinterpret_cast<UIEntryProc>(moduleBundle->functionNamed(kUIEntryName))) {
      try {
        started = entry(nullptr, &entryTable) == kUIEntryOK;
      } catch (...) {
        started = false;
      }
    }
  }
  // A table with a hole is as unusable as none: nothing is ever called through a null word.
  if (!started || !complete(entryTable)) {
    entryTable = UIEntryTable{};
    throw std::bad_alloc();
  }
}

// Neither the bundle nor the module's code is given up: the module keeps running objects.
UIClientProxy::~UIClientProxy() = default;

void UIClientProxy::SetPluginController(IPluginController* controller) {
  if (entryTable.setPluginController) entryTable.setPluginController(controller);
}

void UIClientProxy::ShowWindow() {
  if (entryTable.showWindow) entryTable.showWindow();
}

void UIClientProxy::ShowAboutBox() {
  if (entryTable.showAboutBox) entryTable.showAboutBox();
}

}  // namespace com::Mirrowdale::Quorvelle
