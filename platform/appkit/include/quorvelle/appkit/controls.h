// Conventions for controls loaded from window descriptions. Setting a control from code
// never runs its action: these setters block the control's signals, so only the user's
// own changes reach the handlers.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTabWidget>
#include <QWidget>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

// A cell's or button's tag: its dynamic "tag" property, 0 when it has none.
QUORVELLE_APPKIT_EXPORT int tagOf(const QObject* object);

// Radio matrices: the checkable buttons inside a container, told apart by tag.
// The tag of the checked cell, or `none` when no cell is checked.
QUORVELLE_APPKIT_EXPORT int selectedTag(const QWidget* matrix, int none = -1);
// Checks the cell with the tag; when no cell has it, keeps the layout's choice and
// answers false.
QUORVELLE_APPKIT_EXPORT bool selectCellWithTag(QWidget* matrix, int tag);

QUORVELLE_APPKIT_EXPORT void setCheckedSilently(QAbstractButton* button, bool checked);
// A tri-state box in its mixed state counts as off.
QUORVELLE_APPKIT_EXPORT bool isOn(const QAbstractButton* button);

// Sliders that carry a real value: the integer position is value × scale, clamped to
// the slider's range.
QUORVELLE_APPKIT_EXPORT void setScaledValue(QSlider* slider, double value, int scale = 100);
QUORVELLE_APPKIT_EXPORT double scaledValue(const QSlider* slider, int scale = 100);

// Combo boxes: -1 selects nothing.
QUORVELLE_APPKIT_EXPORT void selectIndexSilently(QComboBox* box, int index);

// Tab views: a page is known by its widget's object name. False (and the current page
// kept) when no page has it.
QUORVELLE_APPKIT_EXPORT bool selectTabWithIdentifier(QTabWidget* tabs, const QString& identifier);

// Whether windows can be made in this process: a widget application object exists.
QUORVELLE_APPKIT_EXPORT bool applicationKitAvailable();

}  // namespace quorvelle::appkit
