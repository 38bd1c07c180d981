// A window controller over the staged resources, made the way the module makes its own,
// with the Qt application and the stand-in plug-in controller it talks to.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "conversion_test_support.h"
#include "quorvelle/ui/WindowController.h"

namespace ui_test {

// The Qt application on the offscreen platform (made once).
void application();

// The staged Resources/ folder of the module.
QString stagedResources();

// Gives the preferences store the module's initial dictionary (the staged Defaults
// resource), as the installed module has it, so the form and sign-in tokens have a working
// copy to go to. True when the store has one.
bool seedDefaultsFromResource();

// A new controller over the staged resources; its window description is loaded at once.
// Point QUORVELLE_FLICKR_BASE_URL at a sandbox before making one that talks to Flickr.
std::unique_ptr<com::Mirrowdale::Quorvelle::WindowController> makeController(
    const QString& resourcesFolder = stagedResources());

// Every address and file the module asked to open so far (the recorder's log), one a line.
QStringList recordedOpenings();

// The sheet attached to `window` now, or null.
QWidget* attachedSheet(QWidget* window);
// Presses the button with the object name inside `panel` (an alert: "defaultButton",
// "alternateButton", "otherButton"); false when there is none.
bool pressButton(QWidget* panel, const char* objectName);

}  // namespace ui_test
