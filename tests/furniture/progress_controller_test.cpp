#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <vector>

#include "furniture_fixture.h"
#include "quorvelle/appkit/activity_indicator.h"
#include "quorvelle/appkit/alert.h"
#include "quorvelle/appkit/sheets.h"
#include "quorvelle/furniture/ProgressController.h"

namespace {

using com::Mirrowdale::Quorvelle::ProgressController;
using com::Mirrowdale::Quorvelle::ProgressControllerDelegate;
using quorvelle::appkit::ActivityIndicator;
using quorvelle::appkit::Sheets;

struct Delegate : ProgressControllerDelegate {
  struct Call {
    bool visible;
    bool panelShown;
  };
  std::vector<Call> calls;
  void progressControllerDidStop(ProgressController& controller) override {
    calls.push_back({controller.isWindowVisible(), controller.progressWindow()->isVisible()});
  }
};

class FurnitureProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    nib = quorvelle::test::loadFurnitureNib();
    ASSERT_NE(nib, nullptr);
    parent = nib->window(QStringLiteral("uploadWindow"));
    parent->show();
    ASSERT_TRUE(progress.connectOutlets(*nib).ok());
    progress.setDelegate(&delegate);
    progress.setParentWindow(parent);
    progress.awakeFromNib();
    panel = nib->window(QStringLiteral("_progressWindow"));
    status = nib->outlet<QLabel>(QStringLiteral("_statusField"));
    indicator = nib->outlet<ActivityIndicator>(QStringLiteral("_progressIndicator"));
    button = nib->outlet<QPushButton>(QStringLiteral("_stopButton"));
  }
  void TearDown() override {
    if (progress.isWindowVisible()) progress.closeWindow();
  }

  std::unique_ptr<quorvelle::appkit::Nib> nib;
  QWidget* parent = nullptr;
  ProgressController progress;
  Delegate delegate;
  QWidget* panel = nullptr;
  QLabel* status = nullptr;
  ActivityIndicator* indicator = nullptr;
  QPushButton* button = nullptr;
};

TEST_F(FurnitureProgress, StartsHiddenWithAnEmptyStatus) {
  EXPECT_FALSE(progress.isWindowVisible());
  EXPECT_EQ(status->text(), QString());
  EXPECT_EQ(status->textFormat(), Qt::PlainText);
  progress.willStart();
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
  progress.closeWindow();
  EXPECT_TRUE(delegate.calls.empty()) << "closing a hidden sheet tells no one";
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(FurnitureProgress, MessagesShareOneSheetAndTheLastTextWins) {
  progress.willStart();
  progress.displayMessage(QStringLiteral("Checking token\u2026"));
  progress.displayMessage(QStringLiteral("<b>Loading</b> photosets"));
  EXPECT_TRUE(progress.isWindowVisible());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(Sheets::attachedSheet(parent), panel);
  EXPECT_EQ(Sheets::waitingCount(parent), 0) << "one sheet, not two";
  EXPECT_EQ(status->text(), QStringLiteral("<b>Loading</b> photosets"));
  EXPECT_TRUE(indicator->isAnimating());
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));

  progress.closeWindow();
  EXPECT_FALSE(progress.isWindowVisible());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(delegate.calls.empty()) << "closing from code does not tell the delegate";
}

TEST_F(FurnitureProgress, AnErrorRightAfterClosingStaysUpStillAndCloseTitled) {
  progress.willStart();
  progress.displayMessage(QStringLiteral("Uploading"));
  progress.closeWindow();
  progress.displayErrorMessage(QStringLiteral("Flickr API error (error code 98)"));
  EXPECT_TRUE(progress.isWindowVisible());
  EXPECT_EQ(Sheets::attachedSheet(parent), panel);
  EXPECT_FALSE(indicator->isAnimating());
  EXPECT_EQ(button->text(), QStringLiteral("Close"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Close"));

  // A later message animates again but keeps the title until the next run starts.
  progress.displayMessage(QStringLiteral("Retrying"));
  EXPECT_TRUE(indicator->isAnimating());
  EXPECT_EQ(button->text(), QStringLiteral("Close"));
  progress.willStart();
  EXPECT_EQ(button->text(), QStringLiteral("Stop"));
}

TEST_F(FurnitureProgress, TheButtonTellsTheDelegateOnceAfterTheSheetIsGone) {
  for (bool afterError : {false, true}) {
    SCOPED_TRACE(afterError ? "titled Close" : "titled Stop");
    delegate.calls.clear();
    progress.willStart();
    if (afterError)
      progress.displayErrorMessage(QStringLiteral("failed"));
    else
      progress.displayMessage(QStringLiteral("working"));
    button->click();
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_FALSE(delegate.calls[0].visible);
    EXPECT_FALSE(delegate.calls[0].panelShown);
    EXPECT_FALSE(progress.isWindowVisible());
    EXPECT_EQ(Sheets::attachedSheet(parent), nullptr);
  }
  progress.setDelegate(nullptr);
  progress.displayMessage(QStringLiteral("again"));
  button->click();  // no delegate: nothing to tell, and no crash
  EXPECT_FALSE(progress.isWindowVisible());
}

TEST_F(FurnitureProgress, EscapeDoesNothingButClosingThePanelIsTheButton) {
  progress.displayMessage(QStringLiteral("working"));
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel, &escape);
  EXPECT_TRUE(progress.isWindowVisible());
  EXPECT_TRUE(delegate.calls.empty());
  QCloseEvent close;
  QApplication::sendEvent(panel, &close);
  EXPECT_FALSE(progress.isWindowVisible());
  EXPECT_EQ(delegate.calls.size(), 1u);
}

TEST_F(FurnitureProgress, ClosingThenAnAlertLeavesRoomForTheAlert) {
  progress.displayMessage(QStringLiteral("Authorising"));
  progress.closeWindow();
  int ended = 0;
  QDialog* alert = quorvelle::appkit::beginAlertSheet(
      {QStringLiteral("AuthorizeRequest_title"), QStringLiteral("m"), QStringLiteral("OK"), QStringLiteral("Cancel"), {}},
      QIcon(), parent, [&](QWidget*, int, const QVariant&) { ++ended; });
  EXPECT_EQ(Sheets::attachedSheet(parent), alert) << "the alert did not have to wait";
  // A progress message during the alert waits for it, and the state stays right when the
  // waiting sheet is closed before its turn.
  progress.displayMessage(QStringLiteral("behind the alert"));
  EXPECT_TRUE(progress.isWindowVisible());
  EXPECT_EQ(Sheets::waitingCount(parent), 1);
  progress.closeWindow();
  EXPECT_FALSE(progress.isWindowVisible());
  EXPECT_EQ(Sheets::waitingCount(parent), 0);
  alert->findChild<QPushButton*>(QStringLiteral("defaultButton"))->click();
  EXPECT_EQ(ended, 1);
  progress.displayMessage(QStringLiteral("next"));
  EXPECT_EQ(Sheets::attachedSheet(parent), panel);
}

TEST(FurnitureProgressOutlets, MissingOutletsAreNamed) {
  quorvelle::test::qtApplication();
  quorvelle::appkit::Nib empty;
  auto* window = new QWidget;
  window->setObjectName(QStringLiteral("_progressWindow"));
  empty.adopt(window);
  ProgressController progress;
  const auto status = progress.connectOutlets(empty);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.message().contains(QStringLiteral("_statusField")));
  EXPECT_FALSE(status.message().contains(QStringLiteral("_progressWindow")));
  progress.displayMessage(QStringLiteral("unwired"));  // nothing to show it on; no crash
}

}  // namespace
