// The plug-in's one long-lived object, made at "Startup" and destroyed at "Shutdown". It holds
// the plug-in's registrations with the host (event notifier, menu), the view controller that
// drives the interface module, and answers the module's questions as its IPluginController.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostsdk/hostsdk.h"
#include "quorvelle/bridge/plugin_controller.h"

namespace com::Mirrowdale::Quorvelle {

class IViewController;

// Results of the window-opening paths; they never reach the host.
inline constexpr int kWindowOpened = 0;
inline constexpr int kWindowFailed = -50;

class PluginController final : public IPluginController {
 public:
  // Checks that the host offers its UIHooks suite and registers the notifier. Throws
  // std::bad_alloc when either is refused, HostFailure when a suite cannot be acquired; every
  // suite acquired on the way is given back before it throws.
  explicit PluginController(HostPluginRef pluginRef);
  // Removes the menu, then the notifier (releasing every suite), then the view controller.
  ~PluginController() override;
  PluginController(const PluginController&) = delete;
  PluginController& operator=(const PluginController&) = delete;

  HostErr RegisterNotifier();
  HostErr UnregisterNotifier();

  // Loads the interface module on first need; may throw.
  void EnsureViewController();
  // 0, or -50 for any failure; never throws.
  int OpenUploadWindow();
  int OpenAboutBox();

  // The menu is attempted once per controller, on the first 'Ntfy'.
  void OnMenuTrigger();

  // IPluginController.
  bool SaveDocumentAsJPEG(const std::string& path, int32_t quality) override;
  bool SaveDocumentAsPNG(const std::string& path, bool asCopy) override;
  StringHolder* GetDocumentPath() override;
  StringHolder* GetDocumentTitle() override;
  bool GetDocumentSize(double* width, double* height) override;
  bool GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) override;
  bool GetDocumentDepthCode(int32_t* code) override;
  bool HasOpenDocument() override;
  void ReleaseString(StringHolder* holder) override;

  bool notifierRegistered = false;
  bool menuInstalled = false;  // attempted, whatever the outcome
  HostPluginRef pluginRef = nullptr;
  std::unique_ptr<IViewController> viewController;
  // The command handler on the maker menu, removed at shut-down so no command reaches a
  // controller that is gone.
  HostEventHandlerRef menuHandler = nullptr;
};

// The notifier handed to the host: acts on the first 'Ntfy' of the live controller only.
extern "C" void OnHostNotification(HostEventID event, HostDescriptor descriptor, int32_t options,
                                   void* data);

}  // namespace com::Mirrowdale::Quorvelle
