// The alert icon is loaded once for the whole module and tried again while it is missing.
// Its own program: the icon is module-wide, so no earlier alert may have loaded it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QStyle>

#include "controller_fixture.h"
#include "test_support.h"

namespace {

QImage shownIcon(QWidget* window) {
  QWidget* sheet = ui_test::attachedSheet(window);
  auto* label = sheet ? sheet->findChild<QLabel*>(QStringLiteral("alertIcon")) : nullptr;
  if (!label) return {};
  QImage image = label->pixmap().toImage();
  ui_test::pressButton(sheet, "defaultButton");
  return image;
}

TEST(AlertIcon, StaysTheDefaultWhileMissingAndIsPickedUpOnceThere) {
  const QString folder = QString::fromStdString(quorvelle::test::makeTempDir("no-icon").string());
  const QString staged = ui_test::stagedResources();
  QDirIterator entries(staged, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString from = entries.next();
    const QString to = folder + from.mid(staged.size());
    if (entries.fileInfo().isDir()) {
      QDir().mkpath(to);
    } else if (entries.fileName() != QLatin1String("icon.icns")) {
      ASSERT_TRUE(QFile::copy(from, to));
    }
  }

  auto controller = ui_test::makeController(folder);
  QWidget* window = controller->uploadWindow();
  window->show();
  const QImage standard =
      window->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64).toImage();

  auto show = [&] {
    controller->showAlertWithTitle(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("OK"), QString(),
                                   QString(), QString());
    return shownIcon(window);
  };
  const QImage withoutFile = show();
  ASSERT_FALSE(withoutFile.isNull());
  EXPECT_EQ(withoutFile, standard);

  ASSERT_TRUE(QFile::copy(staged + QStringLiteral("/icon.icns"), folder + QStringLiteral("/icon.icns")));
  const QImage withFile = show();
  ASSERT_FALSE(withFile.isNull());
  EXPECT_NE(withFile, standard) << "the next alert tries the file again";

  // Loaded once: removing the file afterwards changes nothing.
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/icon.icns")));
  EXPECT_EQ(show(), withFile);
}

}  // namespace
