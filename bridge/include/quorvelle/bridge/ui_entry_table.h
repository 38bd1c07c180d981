// The interface module's entry and the table it fills. The plug-in owns the table (four
// pointer-sized words) and passes its address to QuorvelleUIMain, which only writes it:
// word 0 is always 0, words 1-3 are plain functions that return 0 and keep every exception
// inside the module.
#pragma once

#include <cstdint>

#include "quorvelle/bridge/plugin_controller.h"

namespace com::Mirrowdale::Quorvelle {

extern "C" {
// Word 1: hands the module the plug-in's controller (null: the controller is going away).
typedef int (*UISetPluginControllerProc)(IPluginController* controller);
// Word 2: shows the upload window and runs its modal loop; returns when the loop ends.
typedef int (*UIShowWindowProc)(void);
// Word 3: shows the about box in its own modal loop.
typedef int (*UIShowAboutBoxProc)(void);
}

struct UIEntryTable {
  void* reserved;  // word 0: unused, written as 0
  UISetPluginControllerProc setPluginController;
  UIShowWindowProc showWindow;
  UIShowAboutBoxProc showAboutBox;
};

static_assert(sizeof(UIEntryTable) == 4 * sizeof(void*));

// Name under which the plug-in looks the module's entry up (no decoration).
inline constexpr const char* kUIEntryName = "QuorvelleUIMain";

// Results of the entry; anything but kUIEntryOK means the table must not be used.
inline constexpr int kUIEntryOK = 0;
inline constexpr int kUIEntryNoTable = -1;
inline constexpr int kUIEntryNoApplicationKit = -2;

extern "C" {
// The module's entry: `reserved` is not read (the plug-in passes null); fills *table.
typedef int (*UIEntryProc)(void* reserved, UIEntryTable* table);
}

}  // namespace com::Mirrowdale::Quorvelle
