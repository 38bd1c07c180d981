// easel's menu bar: a root menu whose items hold the top-level menus, each menu with its items,
// reference count and a chain of event handlers. The menu-bar suite offered to plug-ins works
// on this model; tests read it to see what a plug-in did. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "easel/result.h"

namespace easel {

class Menu;

struct MenuItem {
  std::string text;
  uint32_t commandId = 0;
  uint32_t attributes = 0;
  Menu* submenu = nullptr;  // holds one reference while attached
};

// A command event as it travels down a handler chain: class 'cmds', kind 1, with the
// 'hcmd' command record as its direct-object parameter.
struct MenuEvent {
  uint32_t eventClass = 0;
  uint32_t kind = 0;
  struct Parameter {
    uint32_t name = 0;
    uint32_t type = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<Parameter> parameters;
  const Parameter* find(uint32_t name) const;
};

// One installed handler. `invoke` gets the call context (for "call next"), the event and
// the data given at installation, and answers a system code (0 handled,
// HOST_ERR_EVENT_NOT_HANDLED to pass).
struct MenuHandler {
  uint64_t id = 0;
  uint32_t eventClass = 0;
  uint32_t kind = 0;
  std::function<int32_t(void* callContext, MenuEvent& event)> invoke;
};

class Menu {
 public:
  uint32_t id() const { return id_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  int refCount() const { return refs_; }
  int itemCount() const { return static_cast<int>(items_.size()); }
  const std::vector<MenuItem>& items() const { return items_; }
  MenuItem* item(int index);  // 1-based; null when out of range
  // Handlers in calling order (last installed first).
  const std::vector<MenuHandler>& handlers() const { return handlers_; }

 private:
  friend class MenuBar;
  uint32_t id_ = 0;
  std::string title_;
  int refs_ = 0;
  std::vector<MenuItem> items_;
  std::vector<MenuHandler> handlers_;
};

class MenuBar {
 public:
  // withHelpMenu false builds a menu bar without "Help" (plug-ins then append their menus).
  explicit MenuBar(const std::string& appName, bool withHelpMenu = true);
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  Menu& root() { return *root_; }
  // The top-level menus in order (the submenus of the root's items; items without one skipped).
  std::vector<Menu*> topLevelMenus();
  Menu* topLevelMenuTitled(const std::string& title);  // exact title

  // Reference-counted menus: create gives one reference to the caller.
  Menu* create(std::string title = {});
  void retain(Menu* menu);
  void release(Menu* menu);  // destroys the menu (and its handlers) at zero
  bool isLive(const Menu* menu) const;
  Menu* byId(uint32_t id);

  // 1-based indices; insertAfter(0) inserts at the front. Return the new item's index.
  int appendItem(Menu& menu, MenuItem item);
  Outcome<int> insertItemAfter(Menu& menu, int afterIndex, MenuItem item);
  // Attaches (retaining) or, with null, detaches (releasing) the item's submenu.
  Result setSubmenu(Menu& menu, int index, Menu* submenu);
  Result removeItem(Menu& menu, int index);

  // Handler chains per menu (the menu's event target).
  uint64_t installHandler(Menu& menu, MenuHandler handler);
  Result removeHandler(uint64_t handlerId);
  // Sends the event down the menu's chain from the top; returns the first answer that is not
  // "not handled", else the default handler's.
  int32_t dispatch(Menu& menu, MenuEvent& event);
  // Passes the event on from inside a handler (callContext as given to it).
  int32_t callNext(void* callContext, MenuEvent& event);

  // Finds the menu whose item carries `commandId` (depth first from the root) and sends it the
  // command event: class 'cmds', kind 1, '----' of type 'hcmd' holding the command record.
  // HOST_ERR_MENU_ITEM_NOT_FOUND when no item has the command.
  int32_t dispatchCommand(uint32_t commandId);

  // What runs when no handler of a chain handled the event (the host's own commands).
  void setDefaultHandler(std::function<int32_t(Menu&, MenuEvent&)> handler);

  // A command record ('hcmd'): the 14-byte HostCommandRecord of hostsdk/menubar.h.
  static std::vector<unsigned char> encodeCommandRecord(uint32_t attributes, uint32_t commandId,
                                                        uint32_t menuId, uint16_t itemIndex);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
  Menu* root_ = nullptr;
};

}  // namespace easel
