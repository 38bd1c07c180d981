// The window description loaded as the module loads it: the windowing layer's loader with
// the furniture's classes, the progress sheet wired by object name, the icon found next
// to the description, and the string table answering through the module's formatter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVariantList>

#include "quorvelle/appkit/activity_indicator.h"
#include "quorvelle/appkit/nib.h"
#include "quorvelle/appkit/strings.h"
#include "quorvelle/furniture/ContentView.h"
#include "quorvelle/furniture/Furniture.h"
#include "quorvelle/furniture/ProgressController.h"
#include "quorvelle/furniture/Window.h"
#include "resource_paths.h"

namespace {

namespace Q = com::Mirrowdale::Quorvelle;
using quorvelle::appkit::NibLoader;

QApplication& app() { return quorvelle::test::application<QApplication>("resources-nib-load-test"); }

TEST(ResourcesNibLoad, TheDescriptionLoadsWithTheModulesOwnClasses) {
  app();
  NibLoader loader;
  Q::registerFurnitureClasses(loader);
  auto nib = loader.load(quorvelle::test::stagedResource("QuorvelleUI.nib"));
  ASSERT_TRUE(nib.ok()) << nib.status().message().toStdString();

  EXPECT_EQ(nib.value()->windows().size(), 7);
  auto* window = nib.value()->window(QStringLiteral("uploadWindow"));
  ASSERT_NE(window, nullptr);
  auto* upload = qobject_cast<Q::Window*>(window);
  ASSERT_NE(upload, nullptr) << window->metaObject()->className();
  EXPECT_NE(upload->contentView(), nullptr);
  EXPECT_NE(nib.value()->outlet<Q::ContentView>(QStringLiteral("contentView")), nullptr);
  EXPECT_NE(nib.value()->outlet<quorvelle::appkit::ActivityIndicator>(QStringLiteral("_progressIndicator")),
            nullptr);
  for (const char* sheet : {"_progressWindow", "_switchUserWindow", "_addNewPhotosetWindow", "_aboutBoxWindow",
                            "_verifierWindow", "_applicationKeyWindow"})
    EXPECT_NE(nib.value()->window(QLatin1String(sheet)), nullptr) << sheet;

  Q::ProgressController progress;
  const auto wired = progress.connectOutlets(*nib.value());
  EXPECT_TRUE(wired.ok()) << wired.message().toStdString();

  // Pixmaps in the description are found relative to its folder.
  auto* icon = nib.value()->outlet<QLabel>(QStringLiteral("aboutIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_FALSE(icon->pixmap().isNull());
}

TEST(ResourcesNibLoad, AlertFormatsFillThroughTheModulesFormatter) {
  quorvelle::appkit::StringTable table;
  ASSERT_TRUE(table.load(quorvelle::test::stagedResource("en.lproj/Localizable.qm")).ok());
  struct Case {
    const char* key;
    QVariantList arguments;
    QStringList mustContain;
  };
  const std::vector<Case> cases = {
      {"FileSizeLimit_message", {10, 20}, {QStringLiteral("10 MB"), QStringLiteral("20 MB")}},
      {"PhotosetLimit_message", {500}, {QStringLiteral("500")}},
      {"%@ (error code %d)", {QStringLiteral("Flickr reported an error"), -5}, {QStringLiteral("(error code -5)")}},
      {"Upload file %@", {QStringLiteral("Beach 100%@.jpg")}, {QStringLiteral("Beach 100%@.jpg")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const QString text = quorvelle::appkit::formatString(table.lookup(QString::fromUtf8(c.key)), c.arguments);
    for (const QString& part : c.mustContain) EXPECT_TRUE(text.contains(part)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("%d"))) << text.toStdString();
  }
  // The ordering of the two sizes is the caller's: file size first, then the limit.
  const QString sizes = quorvelle::appkit::formatString(table.lookup(QStringLiteral("FileSizeLimit_message")),
                                                        {11, 22});
  EXPECT_LT(sizes.indexOf(QStringLiteral("11")), sizes.indexOf(QStringLiteral("22")));
  // A key missing from the table reads as itself.
  EXPECT_EQ(table.lookup(QStringLiteral("No such key")), QStringLiteral("No such key"));
}

}  // namespace
