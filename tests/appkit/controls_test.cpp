#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

#include "qt_application.h"
#include "quorvelle/appkit/controls.h"

namespace {

using namespace quorvelle::appkit;

class AppkitControls : public ::testing::Test {
 protected:
  void SetUp() override {
    quorvelle::test::qtApplication();
    matrixOwner = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(matrixOwner.get());
    for (int tag : {1, 2, 3}) {
      auto* cell = new QRadioButton(QString::number(tag), matrixOwner.get());
      cell->setProperty("tag", tag);
      layout->addWidget(cell);
      cells.append(cell);
    }
    cells[1]->setChecked(true);  // the layout's choice
  }
  std::unique_ptr<QWidget> matrixOwner;
  QList<QRadioButton*> cells;
};

TEST_F(AppkitControls, CellsAreChosenByTagElseTheLayoutsChoiceStays) {
  EXPECT_EQ(selectedTag(matrixOwner.get()), 2);
  QSignalSpy toggled(cells[2], &QRadioButton::toggled);
  EXPECT_TRUE(selectCellWithTag(matrixOwner.get(), 3));
  EXPECT_EQ(selectedTag(matrixOwner.get()), 3);
  EXPECT_EQ(toggled.count(), 0) << "setting from code runs no action";
  EXPECT_FALSE(selectCellWithTag(matrixOwner.get(), 9));
  EXPECT_EQ(selectedTag(matrixOwner.get()), 3);
  EXPECT_EQ(tagOf(nullptr), 0);
}

TEST_F(AppkitControls, MixedCheckBoxesCountAsOffAndSettersStaySilent) {
  QCheckBox box;
  box.setTristate(true);
  QSignalSpy spy(&box, &QCheckBox::stateChanged);
  box.setCheckState(Qt::PartiallyChecked);
  EXPECT_FALSE(isOn(&box));
  setCheckedSilently(&box, true);
  EXPECT_TRUE(isOn(&box));
  EXPECT_EQ(spy.count(), 1) << "only the direct change above signalled";
}

TEST_F(AppkitControls, ScaledSlidersKeepFractionsAndClamp) {
  QSlider slider;
  slider.setRange(0, 1200);
  QSignalSpy moved(&slider, &QSlider::valueChanged);
  struct Case {
    double set, read;
  };
  for (const Case& c : {Case{8.5, 8.5}, Case{11.99, 11.99}, Case{12.0, 12.0}, Case{13.0, 12.0}, Case{-1.0, 0.0}}) {
    SCOPED_TRACE(c.set);
    setScaledValue(&slider, c.set);
    EXPECT_DOUBLE_EQ(scaledValue(&slider), c.read);
  }
  EXPECT_EQ(moved.count(), 0);
}

TEST_F(AppkitControls, TabsAreChosenByIdentifier) {
  EXPECT_TRUE(applicationKitAvailable());
  QTabWidget tabs;
  for (const char* id : {"description", "photosets", "settings"}) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(id));
    tabs.addTab(page, QString::fromLatin1(id));
  }
  tabs.setCurrentIndex(2);
  EXPECT_TRUE(selectTabWithIdentifier(&tabs, QStringLiteral("description")));
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_FALSE(selectTabWithIdentifier(&tabs, QStringLiteral("nothing")));
  EXPECT_EQ(tabs.currentIndex(), 0);
}

}  // namespace
