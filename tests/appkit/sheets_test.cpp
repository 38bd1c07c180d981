#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "qt_application.h"
#include "quorvelle/appkit/alert.h"
#include "quorvelle/appkit/main_queue.h"
#include "quorvelle/appkit/modal.h"
#include "quorvelle/appkit/sheets.h"

namespace {

using namespace quorvelle::appkit;

struct Ended {
  QWidget* sheet;
  int code;
  QVariant context;
  bool visibleAtEnd;
  bool attachedAtEnd;
};

// A sheet like the window descriptions make: OK (tag 1) and a Cancel that Escape presses.
QWidget* makeSheet(QPushButton** ok = nullptr, QPushButton** cancel = nullptr) {
  auto* sheet = new QWidget;
  auto* layout = new QVBoxLayout(sheet);
  auto* okButton = new QPushButton(QStringLiteral("OK"), sheet);
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), sheet);
  okButton->setProperty("tag", 1);
  cancelButton->setProperty("tag", 0);
  cancelButton->setProperty("keyEquivalent", QStringLiteral("Escape"));
  layout->addWidget(okButton);
  layout->addWidget(cancelButton);
  for (QPushButton* b : {okButton, cancelButton})
    QObject::connect(b, &QPushButton::clicked, sheet, [sheet, b] { Sheets::end(sheet, b->property("tag").toInt()); });
  if (ok) *ok = okButton;
  if (cancel) *cancel = cancelButton;
  return sheet;
}

class AppkitSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    quorvelle::test::qtApplication();
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    window->show();
  }
  SheetEnd recorder() {
    return [this](QWidget* sheet, int code, const QVariant& context) {
      ended.push_back({sheet, code, context, sheet->isVisible(), Sheets::isAttached(sheet)});
    };
  }
  void pressEscape(QWidget* sheet) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &press);
  }
  std::unique_ptr<QWidget> window;
  std::vector<Ended> ended;
};

TEST_F(AppkitSheets, EndRunsTheHandlerAtOnceWithCodeAndContextThenPutsThePanelAway) {
  QPushButton* ok = nullptr;
  QWidget* sheet = makeSheet(&ok);
  Sheets::begin(sheet, window.get(), recorder(), QStringLiteral("AuthorizeRequest"));
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
  EXPECT_EQ(QApplication::activeModalWidget(), sheet) << "the window's input is blocked";
  EXPECT_EQ(Sheets::attachedSheet(window.get()), sheet);

  ok->click();
  ASSERT_EQ(ended.size(), 1u) << "the end handler ran before the click returned";
  EXPECT_EQ(ended[0].code, 1);
  EXPECT_EQ(ended[0].context.toString(), QStringLiteral("AuthorizeRequest"));
  EXPECT_FALSE(ended[0].attachedAtEnd);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Sheets::attachedSheet(window.get()), nullptr);

  Sheets::end(sheet, 5);
  EXPECT_EQ(ended.size(), 1u) << "a sheet that is not attached does not end twice";
}

TEST_F(AppkitSheets, ASecondSheetWaitsForTheFirst) {
  QWidget* first = makeSheet();
  QPushButton* secondOk = nullptr;
  QWidget* second = makeSheet(&secondOk);
  Sheets::begin(first, window.get(), recorder(), 1);
  Sheets::begin(second, window.get(), recorder(), 2);
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(Sheets::waitingCount(window.get()), 1);

  Sheets::end(first, 7);
  EXPECT_EQ(Sheets::attachedSheet(window.get()), second);
  EXPECT_TRUE(second->isVisible());
  secondOk->click();
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[0].code, 7);
  EXPECT_EQ(ended[0].context.toInt(), 1);
  EXPECT_EQ(ended[1].code, 1);
  EXPECT_EQ(ended[1].context.toInt(), 2);
}

TEST_F(AppkitSheets, EscapeAndTheTitleBarPressTheCancellingButtonOnly) {
  QWidget* sheet = makeSheet();
  Sheets::begin(sheet, window.get(), recorder());
  pressEscape(sheet);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].code, 0);

  Sheets::begin(sheet, window.get(), recorder());
  QCloseEvent close;
  QApplication::sendEvent(sheet, &close);
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(ended[1].code, 0);

  // Without a cancelling button, or with Escape turned off, nothing happens.
  auto* bare = new QWidget;
  auto* stop = new QPushButton(QStringLiteral("Stop"), bare);
  SheetOptions options;
  options.cancelButton = stop;
  options.escapeCancels = false;
  int stops = 0;
  QObject::connect(stop, &QPushButton::clicked, bare, [&] { ++stops; });
  Sheets::begin(bare, window.get(), recorder(), {}, options);
  pressEscape(bare);
  EXPECT_EQ(stops, 0);
  EXPECT_TRUE(Sheets::isAttached(bare));
  EXPECT_TRUE(bare->isVisible()) << "a dialog's own Escape handling must not hide it";
  QCloseEvent closeBare;
  QApplication::sendEvent(bare, &closeBare);
  EXPECT_EQ(stops, 1) << "closing is the same as the button";
  Sheets::end(bare);
}

TEST_F(AppkitSheets, AlertButtonsEndWithTheirCodes) {
  struct Case {
    const char* button;
    int code;
  };
  for (const Case& c : {Case{"defaultButton", 1}, Case{"alternateButton", 0}, Case{"otherButton", -1}}) {
    SCOPED_TRACE(c.button);
    ended.clear();
    QDialog* panel = beginAlertSheet({QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Yes"),
                                      QStringLiteral("No"), QStringLiteral("Later")},
                                     QIcon(), window.get(), recorder(), QStringLiteral("fileUploaded"));
    auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].code, c.code);
    EXPECT_EQ(ended[0].context.toString(), QStringLiteral("fileUploaded"));
    EXPECT_FALSE(ended[0].visibleAtEnd) << "the alert is gone before its end is handled";
  }
}

TEST_F(AppkitSheets, AlertShowsOnlyGivenButtonsAndPlainInformativeText) {
  const QString markup = QStringLiteral("<b>50% off</b> &amp; <a href=\"x\">link</a>");
  QDialog* panel = makeAlertPanel({QStringLiteral("Title"), markup, QStringLiteral("OK"), QString(), QString()});
  std::unique_ptr<QDialog> owner(panel);
  EXPECT_NE(panel->findChild<QPushButton*>(QStringLiteral("defaultButton")), nullptr);
  EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("alternateButton")), nullptr);
  EXPECT_EQ(panel->findChild<QPushButton*>(QStringLiteral("otherButton")), nullptr);
  auto* info = panel->findChild<QLabel*>(QStringLiteral("alertInformativeText"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->textFormat(), Qt::PlainText);
  EXPECT_EQ(info->text(), markup);
  for (QPushButton* b : panel->findChildren<QPushButton*>()) EXPECT_FALSE(b->accessibleName().isEmpty());
}

TEST_F(AppkitSheets, ModalAlertReturnsThePressedButtonAndEscapeCancels) {
  postToMainQueue([] {
    auto* panel = qobject_cast<QDialog*>(Modal::currentWindow());
    ASSERT_NE(panel, nullptr);
    panel->findChild<QPushButton*>(QStringLiteral("otherButton"))->click();
  });
  EXPECT_EQ(runAlertModal({QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("B"),
                           QStringLiteral("C")}),
            -1);
  postToMainQueue([] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Modal::currentWindow(), &press);
  });
  EXPECT_EQ(runAlertModal({QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("B"),
                           QString()}),
            0);
  EXPECT_EQ(Modal::depth(), 0);
}

}  // namespace
