#include "view_controller.h"

#include "ui_client_proxy.h"

namespace com::Mirrowdale::Quorvelle {

ViewControllerImpl::ViewControllerImpl(IPluginController* controller)
    : pluginController(controller), clientProxy(std::make_unique<UIClientProxy>()) {
  clientProxy->SetPluginController(pluginController);
}

ViewControllerImpl::~ViewControllerImpl() {
  // The module keeps the pointer beyond this object's life; it must drop it now.
  try {
    clientProxy->SetPluginController(nullptr);
  } catch (...) {
  }
}

void ViewControllerImpl::ShowWindow() { clientProxy->ShowWindow(); }

void ViewControllerImpl::ShowAboutBox() { clientProxy->ShowAboutBox(); }

}  // namespace com::Mirrowdale::Quorvelle
