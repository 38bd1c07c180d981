// Finds the interface module in the plug-in's own package, loads it and keeps the entry table
// its entry fills. The module is never unloaded: the table's functions stay valid for the life
// of the process.
#pragma once

#include <memory>

#include "quorvelle/bridge/ui_entry_table.h"

namespace quorvelle::cf {
class Bundle;
}

namespace com::Mirrowdale::Quorvelle {

inline constexpr const char* kPluginBundleIdentifier = "com.Mirrowdale.Quorvelle2";
inline constexpr const char* kUIModuleName = "QuorvelleUI";
inline constexpr const char* kUIModuleType = "bundle";

class UIClientProxy {
 public:
  // Throws std::bad_alloc when the module is missing, does not load, lacks its entry, its entry
  // fails or throws, or it leaves a word of the table empty; the table is then all zero.
  UIClientProxy();
  virtual ~UIClientProxy();
  UIClientProxy(const UIClientProxy&) = delete;
  UIClientProxy& operator=(const UIClientProxy&) = delete;

  // Table words 1, 2 and 3; their results are not used.
  void SetPluginController(IPluginController* controller);
  void ShowWindow();
  void ShowAboutBox();

 private:
  std::shared_ptr<quorvelle::cf::Bundle> moduleBundle;
  UIEntryTable entryTable{};
};

}  // namespace com::Mirrowdale::Quorvelle
