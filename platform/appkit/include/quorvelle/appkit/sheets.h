// Sheets: a panel attached to a window, blocking input to that window (not to others)
// until it is ended. begin() returns at once. end() runs the end handler before it
// returns, takes the panel off the screen, and then attaches the next sheet that was
// waiting for this window, if any: one sheet per window at a time.
//
// Escape and the title bar's close button press the sheet's cancelling button: the one
// given in the options, else a button of the panel whose dynamic property "keyEquivalent"
// is "Escape". A sheet without one ignores both.
#pragma once

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

// The panel, the code it ended with, and the context value given to begin().
using SheetEnd = std::function<void(QWidget* sheet, int returnCode, const QVariant& context)>;

struct SheetOptions {
  QAbstractButton* cancelButton = nullptr;
  bool escapeCancels = true;  // false: Escape does nothing on this sheet
};

class QUORVELLE_APPKIT_EXPORT Sheets {
 public:
  // The panel becomes a child window of `window` (which then owns it, as for any dialog).
  static void begin(QWidget* sheet, QWidget* window, SheetEnd didEnd, QVariant context = {},
                    SheetOptions options = {});

  // Ends an attached sheet with a code; does nothing for a sheet that is not attached.
  // A sheet still waiting for its turn is dropped without its end handler.
  static void end(QWidget* sheet, int returnCode = 0);

  static bool isAttached(const QWidget* sheet);
  static QWidget* attachedSheet(const QWidget* window);
  // Sheets waiting for `window`.
  static int waitingCount(const QWidget* window);
};

}  // namespace quorvelle::appkit
