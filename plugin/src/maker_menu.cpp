#include "maker_menu.h"

#include <optional>

#include "module_state.h"
#include "plugin_controller.h"
#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

struct ScanResult {
  HostMenu maker = nullptr;
  uint16_t makerIndex = 0;
  uint16_t helpIndex = 0;  // the lowest index of a "Help" menu seen, 0 when none
};

bool titled(const HostMenuBarSuite& bar, HostMenu menu, const char* title) {
  char* own = bar.copyTitle(menu);
  if (!own) return false;
  const bool same = bar.compareStrings(own, title, HOST_COMPARE_CASE_INSENSITIVE) == 0;
  bar.freeString(own);
  return same;
}

// Walks the root menu's items from the last down to 2 (item 1 is the application's own menu),
// stopping at the maker menu or at the first item the host cannot answer for.
ScanResult scanRootMenu(const HostMenuBarSuite& bar, HostMenu root, bool lookForHelp) {
  ScanResult result;
  for (uint16_t index = bar.countItems(root); index >= 2; --index) {
    HostMenu submenu = nullptr;
    if (bar.getItemSubmenu(root, index, &submenu) != 0) break;
    if (!submenu) continue;
    if (titled(bar, submenu, kMakerMenuTitle)) {
      result.maker = submenu;
      result.makerIndex = index;
      break;
    }
    if (lookForHelp && titled(bar, submenu, kHelpMenuTitle)) result.helpIndex = index;
  }
  return result;
}

std::optional<uint32_t> commandIdOf(const HostMenuBarSuite& bar, HostEvent event, HostErr& err) {
  HostCommandRecord record{};
  uint32_t actualSize = 0;
  err = bar.getEventParameter(event, HOST_EVENT_PARAM_DIRECT_OBJECT, HOST_TYPE_COMMAND_RECORD,
                              nullptr, sizeof record, &actualSize, &record);
  if (err != 0) return std::nullopt;
  return record.commandID;
}

}  // namespace

HostMenu FindOrCreateMakerMenu() {
  const HostMenuBarSuite& bar = menuBarSuite();
  HostMenu root = bar.acquireRootMenu();
  if (!root) return nullptr;

  const ScanResult scan = scanRootMenu(bar, root, true);
  if (scan.maker) {
    bar.retainMenu(scan.maker);
    bar.releaseMenu(root);
    return scan.maker;
  }

  HostMenu menu = nullptr;
  if (bar.createMenu(0, 0, &menu) != 0 || !menu) {
    bar.releaseMenu(root);
    return nullptr;
  }
  if (bar.setTitle(menu, kMakerMenuTitle) != 0) {
    bar.releaseMenu(menu);
    bar.releaseMenu(root);
    return nullptr;
  }

  uint16_t itemIndex = 0;
  const HostErr added =
      scan.helpIndex != 0
          ? bar.insertItem(root, nullptr, static_cast<uint16_t>(scan.helpIndex - 1), 0, 0, &itemIndex)
          : bar.appendItem(root, nullptr, 0, 0, &itemIndex);
  // Without a new item of our own there is nowhere to attach the menu; attaching anyway would
  // replace whatever menu the index names (the Help menu, for one).
  if (added != 0 || itemIndex == 0 || bar.setItemSubmenu(root, itemIndex, menu) != 0) {
    bar.releaseMenu(menu);
    bar.releaseMenu(root);
    return nullptr;
  }
  bar.releaseMenu(root);
  return menu;
}

void InstallMenuItem(PluginController& controller) {
  const HostMenuBarSuite& bar = menuBarSuite();
  HostMenu menu = FindOrCreateMakerMenu();
  if (!menu) return;
  if (bar.appendItem(menu, kMenuItemTitle, 0, kUploadCommandID, nullptr) == 0) {
    const HostEventTypeSpec type{HOST_EVENT_CLASS_COMMAND, HOST_EVENT_KIND_PROCESS_COMMAND};
    HostEventHandlerRef handler = nullptr;
    if (bar.installEventHandler(bar.getMenuEventTarget(menu), &OnMenuCommand, 1, &type,
                                &controller, &handler) == 0)
      controller.menuHandler = handler;
  }
  bar.releaseMenu(menu);
}

void RemoveMakerMenu(PluginController& controller) {
  const HostMenuBarSuite& bar = menuBarSuite();
  if (controller.menuHandler) {
    bar.removeEventHandler(controller.menuHandler);
    controller.menuHandler = nullptr;
  }
  HostMenu root = bar.acquireRootMenu();
  if (!root) return;
  const ScanResult scan = scanRootMenu(bar, root, false);
  if (scan.maker) bar.setItemSubmenu(root, scan.makerIndex, nullptr);
  bar.releaseMenu(root);
}

extern "C" HostErr OnMenuCommand(HostEventHandlerCallRef next, HostEvent event, void* data) {
  try {
    const HostMenuBarSuite& bar = menuBarSuite();
    HostErr err = 0;
    const std::optional<uint32_t> command = commandIdOf(bar, event, err);
    if (!command) return err;
    if (*command == kUploadCommandID) {
      PluginController* controller = liveController();
      if (data && static_cast<PluginController*>(data) == controller) controller->OpenUploadWindow();
    } else {
      bar.callNextEventHandler(next, event);
    }
    return 0;
  } catch (...) {
    return HOST_ERR_EVENT_NOT_HANDLED;
  }
}

}  // namespace com::Mirrowdale::Quorvelle
