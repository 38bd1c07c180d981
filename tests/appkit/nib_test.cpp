#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "qt_application.h"
#include "quorvelle/appkit/activity_indicator.h"
#include "quorvelle/appkit/controls.h"
#include "quorvelle/appkit/nib.h"
#include "quorvelle/appkit/window_controller.h"
#include "test_support.h"

namespace {

using namespace quorvelle::appkit;

class Gauge : public QWidget {
 public:
  using QWidget::QWidget;
};

QString fixture(const char* name) {
  return QString::fromStdString((quorvelle::test::sourceDir() / "tests/appkit/fixtures" / name).string());
}

class Controller : public WindowController {
 public:
  using WindowController::WindowController;
  int awakenings = 0;
  bool outletsSetWhenAwake = false;

 protected:
  void awakeFromNib() override {
    ++awakenings;
    // Every window of the description is loaded by now, not only the main one.
    outletsSetWhenAwake = nib()->outlet<QLineEdit>(QStringLiteral("_titleField")) &&
                          nib()->outlet<ActivityIndicator>(QStringLiteral("_spinner"));
  }
};

class AppkitNib : public ::testing::Test {
 protected:
  void SetUp() override { quorvelle::test::qtApplication(); }
};

TEST_F(AppkitNib, LoadsEveryWindowWithOurClassesAndFindsOutletsByName) {
  NibLoader loader;
  loader.registerClass<Gauge>(QStringLiteral("test::Gauge"));
  Result<std::unique_ptr<Nib>> nib = loader.load(fixture("Sample.nib"));
  ASSERT_TRUE(nib.ok()) << nib.status().message().toStdString();
  ASSERT_EQ(nib.value()->windows().size(), 2);
  EXPECT_NE(nib.value()->window(QStringLiteral("mainWindow")), nullptr);
  EXPECT_NE(qobject_cast<QDialog*>(nib.value()->window(QStringLiteral("_panelWindow"))), nullptr);
  EXPECT_NE(dynamic_cast<Gauge*>(nib.value()->outlet<QWidget>(QStringLiteral("_gauge"))), nullptr);
  EXPECT_NE(nib.value()->outlet<ActivityIndicator>(QStringLiteral("_spinner")), nullptr);
  EXPECT_EQ(tagOf(nib.value()->outlet<QPushButton>(QStringLiteral("_okButton"))), 4);
  EXPECT_EQ(nib.value()->outlet<QPushButton>(QStringLiteral("_titleField")), nullptr) << "wrong class";

  const Status missing = nib.value()->requireObjects(
      {QStringLiteral("_titleField"), QStringLiteral("_nothere"), QStringLiteral("_gone")});
  EXPECT_EQ(missing.code(), ErrorCode::NotFound);
  EXPECT_TRUE(missing.message().contains(QStringLiteral("_nothere, _gone")));

  // Controls the description left unnamed still have an accessible name.
  EXPECT_FALSE(nib.value()->outlet<QLineEdit>(QStringLiteral("_titleField"))->accessibleName().isEmpty());
}

TEST_F(AppkitNib, AMissingOrBrokenDescriptionIsAnErrorValue) {
  const QString empty = QString::fromStdString(quorvelle::test::makeTempDir("Empty.nib").string());
  struct Case {
    const char* name;
    QString folder;
    ErrorCode code;
  };
  const Case cases[] = {
      {"missing", fixture("Missing.nib"), ErrorCode::NotFound},
      {"empty", empty, ErrorCode::NotFound},
      {"broken", fixture("Broken.nib"), ErrorCode::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NibLoader loader;
    Result<std::unique_ptr<Nib>> nib = loader.load(c.folder);
    EXPECT_FALSE(nib.ok());
    EXPECT_EQ(nib.status().code(), c.code);
  }
}

TEST_F(AppkitNib, WindowControllerAwakesOnceAfterEveryOutletIsSet) {
  Controller controller(fixture("Sample.nib"), QStringLiteral("mainWindow"));
  controller.loader().registerClass<Gauge>(QStringLiteral("test::Gauge"));
  EXPECT_FALSE(controller.isWindowLoaded());
  QWidget* window = controller.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(controller.window(), window);
  EXPECT_EQ(controller.awakenings, 1);
  EXPECT_TRUE(controller.outletsSetWhenAwake);

  Controller wrongName(fixture("Sample.nib"), QStringLiteral("noSuchWindow"));
  EXPECT_EQ(wrongName.window(), nullptr);
  EXPECT_EQ(wrongName.loadStatus().code(), ErrorCode::NotFound);
  EXPECT_EQ(wrongName.awakenings, 0);

  Controller broken(fixture("Broken.nib"), QStringLiteral("window"));
  EXPECT_EQ(broken.window(), nullptr);
  EXPECT_EQ(broken.loadStatus().code(), ErrorCode::Malformed);
}

}  // namespace
