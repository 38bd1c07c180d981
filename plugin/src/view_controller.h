// The plug-in's side of the interface module: shows the upload window and the about box
// through the module's entry table.
#pragma once

#include <memory>

#include "quorvelle/bridge/plugin_controller.h"

namespace com::Mirrowdale::Quorvelle {

class UIClientProxy;

class IViewController {
 public:
  virtual ~IViewController() = default;
  // Each returns when the module's modal loop has ended.
  virtual void ShowWindow() = 0;
  virtual void ShowAboutBox() = 0;
};

class ViewControllerImpl : public IViewController {
 public:
  // Loads the module and hands it `controller`; throws std::bad_alloc when the module cannot
  // be loaded or started.
  explicit ViewControllerImpl(IPluginController* controller);
  // Tells the module the controller is gone (a null controller) before letting go of it.
  ~ViewControllerImpl() override;

  void ShowWindow() override;
  void ShowAboutBox() override;

 private:
  IPluginController* pluginController;  // not owned: it owns this object
  std::unique_ptr<UIClientProxy> clientProxy;
};

}  // namespace com::Mirrowdale::Quorvelle
