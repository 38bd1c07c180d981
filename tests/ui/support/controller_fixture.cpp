#include "controller_fixture.h"

#include <QAbstractButton>
#include <QFile>

#include "quorvelle/appkit/preferences.h"
#include "quorvelle/appkit/property_list.h"
#include "quorvelle/appkit/sheets.h"
#include "quorvelle/preferences/Defaults.h"
#include "test_support.h"

namespace ui_test {

void application() { conversion_test::qtApplication(); }

QString stagedResources() { return QStringLiteral(QUORVELLE_UI_RESOURCES_DIR); }

bool seedDefaultsFromResource() {
  using com::Mirrowdale::Quorvelle::Defaults;
  application();
  auto resource = quorvelle::appkit::readDictionaryFile(stagedResources() + u"/Defaults.plist");
  if (!resource.ok()) return false;
  quorvelle::appkit::Preferences::standard().registerDefaults(
      {{QString::fromLatin1(Defaults::kPreferencesKey), QVariant(resource.value())}});
  Defaults::sharedInstance().loadDefaults();
  return Defaults::sharedInstance().hasWorkingCopy();
}

std::unique_ptr<com::Mirrowdale::Quorvelle::WindowController> makeController(
    const QString& resourcesFolder) {
  application();
  auto controller = std::make_unique<com::Mirrowdale::Quorvelle::WindowController>(resourcesFolder);
  controller->window();
  return controller;
}

QStringList recordedOpenings() {
  QFile log(QString::fromStdString(quorvelle::test::recorderLog().string()));
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QWidget* attachedSheet(QWidget* window) { return quorvelle::appkit::Sheets::attachedSheet(window); }

bool pressButton(QWidget* panel, const char* objectName) {
  if (!panel) return false;
  auto* button = panel->findChild<QAbstractButton*>(QString::fromLatin1(objectName));
  if (!button) return false;
  button->click();
  return true;
}

}  // namespace ui_test
