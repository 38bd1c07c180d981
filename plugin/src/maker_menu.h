// The maker's top-level menu "Mirrowdale" in the host's menu bar with the item "Quorvelle"
// (command 100), which opens the upload window like "Do It". The menu is shared with other
// plug-ins of the same maker: an existing one (title compared without regard to case) is
// reused, otherwise a new one goes just before "Help". Main thread only.
#pragma once

#include "hostsdk/hostsdk.h"

namespace com::Mirrowdale::Quorvelle {

class PluginController;

inline constexpr const char* kMakerMenuTitle = "Mirrowdale";
inline constexpr const char* kMenuItemTitle = "Quorvelle";
inline constexpr const char* kHelpMenuTitle = "Help";
inline constexpr uint32_t kUploadCommandID = 100;

// The maker menu (one reference for the caller), found or made; null when none can be had.
HostMenu FindOrCreateMakerMenu();
// Adds the item and its command handler; nothing is reported when it cannot.
void InstallMenuItem(PluginController& controller);
// Removes the controller's command handler and detaches the maker menu from the menu bar.
void RemoveMakerMenu(PluginController& controller);

extern "C" HostErr OnMenuCommand(HostEventHandlerCallRef next, HostEvent event, void* data);

}  // namespace com::Mirrowdale::Quorvelle
