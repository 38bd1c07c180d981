// The photoset table, its check-box cell and the new-photoset sheet over the real window
// description, without a service: new sets are defined before any list has come.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "controller_fixture.h"
#include "quorvelle/appkit/preferences.h"
#include "quorvelle/appkit/sheets.h"
#include "quorvelle/flickr/response.h"
#include "quorvelle/preferences/Defaults.h"

namespace {

namespace appkit = quorvelle::appkit;
using com::Mirrowdale::Quorvelle::Defaults;
using com::Mirrowdale::Quorvelle::PhotosetCell;
using com::Mirrowdale::Quorvelle::WindowController;

QVariantMap record(const QVariantMap& keys) { return keys; }
QVariantMap titled(const QString& title) { return {{QStringLiteral("$"), title}}; }

TEST(PhotosetCellTest, ShowsTitleAndMarkOfOneRecord) {
  const struct {
    const char* name;
    QVariant value;
    QString title;
    bool state;
  } rows[] = {
      {"service record, checked",
       record({{QStringLiteral("_id"), QStringLiteral("72157700000000001")},
               {QStringLiteral("title"), titled(QStringLiteral("Beach"))},
               {QStringLiteral("selected"), true}}),
       QStringLiteral("Beach"), true},
      {"unchecked", record({{QStringLiteral("title"), titled(QStringLiteral("Hills"))}, {QStringLiteral("selected"), false}}),
       QStringLiteral("Hills"), false},
      {"never clicked", record({{QStringLiteral("title"), titled(QStringLiteral("Snow"))}}), QStringLiteral("Snow"), false},
      {"no title text", record({{QStringLiteral("title"), QVariantMap()}, {QStringLiteral("selected"), true}}), QString(),
       true},
      {"a mark that is not a boolean",
       record({{QStringLiteral("title"), titled(QStringLiteral("Odd"))}, {QStringLiteral("selected"), QStringLiteral("yes")}}),
       QStringLiteral("Odd"), false},
      {"not a record", QVariant(), QString(), false},
  };
  PhotosetCell cell;  // one cell draws every row, so each row starts from the previous one
  cell.setObjectValue(record({{QStringLiteral("title"), titled(QStringLiteral("Previous"))}, {QStringLiteral("selected"), true}}));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cell.setObjectValue(row.value);
    EXPECT_EQ(cell.title(), row.title);
    EXPECT_EQ(cell.state(), row.state);
  }
}

class PhotosetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::application();
    ASSERT_TRUE(appkit::Preferences::standard().setValue(QString::fromLatin1(Defaults::kPreferencesKey), QVariantMap()).ok());
    Defaults::sharedInstance().loadDefaults();
    controller_ = ui_test::makeController();
    ASSERT_TRUE(controller_->hasWindowDescription());
    window_ = controller_->uploadWindow();
    ASSERT_NE(window_, nullptr);
    window_->show();
    view_ = outlet<QTableView>("_photosetsView");
    sheet_ = outlet<QWidget>("_addNewPhotosetWindow");
    title_ = outlet<QLineEdit>("_newPhotosetTitleField");
    description_ = outlet<QPlainTextEdit>("_newPhotosetDescriptionText");
    ok_ = outlet<QPushButton>("_addPhotosetOKButton");
    cancel_ = outlet<QPushButton>("newPhotosetCancelButton");
    ASSERT_TRUE(view_ && sheet_ && title_ && description_ && ok_ && cancel_);
  }

  template <class T>
  T* outlet(const char* name) const {
    return controller_->nib()->outlet<T>(QString::fromLatin1(name));
  }

  // Defines a new set through the sheet as the user does: open, type, confirm.
  void defineSet(const QString& title, const QString& description) {
    controller_->addNewPhotoset(nullptr);
    ASSERT_EQ(ui_test::attachedSheet(window_), sheet_);
    title_->setText(title);  // keyClicks knows no letters beyond ASCII
    description_->setPlainText(description);
    ASSERT_TRUE(ok_->isEnabled());
    ok_->click();
    ASSERT_EQ(ui_test::attachedSheet(window_), nullptr);
  }

  QString shownTitle(int row) const { return view_->model()->index(row, 0).data(Qt::DisplayRole).toString(); }
  bool shownChecked(int row) const {
    return view_->model()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  void clickRow(int row) {
    const QRect cellRect = view_->visualRect(view_->model()->index(row, 0));
    ASSERT_TRUE(cellRect.isValid());
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, cellRect.center());
  }

  std::unique_ptr<WindowController> controller_;
  QWidget* window_ = nullptr;
  QTableView* view_ = nullptr;
  QWidget* sheet_ = nullptr;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

TEST_F(PhotosetsTest, NewSetsGoOnTopAlreadyChecked) {
  EXPECT_EQ(view_->model()->rowCount(), 0);  // no list yet: an empty table, sets can still be defined
  defineSet(QStringLiteral("Summer"), QStringLiteral("Two weeks by the sea"));
  defineSet(QStringLiteral("Été ☀"), QString());

  const QList<QVariantMap>& sets = controller_->photosets();
  ASSERT_EQ(sets.size(), 2);
  EXPECT_EQ(quorvelle::flickr::stringForKeyPath(sets[0], u"title.$"), QStringLiteral("Été ☀"));
  EXPECT_EQ(sets[0].value(QStringLiteral("description")).toString(), QString());
  EXPECT_EQ(quorvelle::flickr::stringForKeyPath(sets[1], u"title.$"), QStringLiteral("Summer"));
  EXPECT_EQ(sets[1].value(QStringLiteral("description")).toString(), QStringLiteral("Two weeks by the sea"));
  for (const QVariantMap& set : sets) {
    EXPECT_FALSE(set.contains(QStringLiteral("_id"))) << "a new set is pending until the upload";
    EXPECT_EQ(set.value(QStringLiteral("selected")), QVariant(true));
  }

  ASSERT_EQ(view_->model()->rowCount(), 2);
  EXPECT_EQ(shownTitle(0), QStringLiteral("Été ☀"));
  EXPECT_TRUE(shownChecked(0));
  EXPECT_EQ(shownTitle(1), QStringLiteral("Summer"));

  // The data source answers only for its own table.
  EXPECT_EQ(controller_->numberOfRowsInTableView(view_), 2);
  EXPECT_EQ(controller_->numberOfRowsInTableView(outlet<QObject>("_usersPopUp")), 0);
  EXPECT_FALSE(controller_->tableView(outlet<QObject>("_usersPopUp"), QStringLiteral("photosets"), 0).isValid());
  EXPECT_FALSE(controller_->tableView(view_, QStringLiteral("photosets"), 2).isValid());
  EXPECT_EQ(controller_->tableView(view_, QStringLiteral("photosets"), 1).toMap(), sets[1]);
}

TEST_F(PhotosetsTest, SheetOpensClearedAndCancelOrEmptyTitleAddsNothing) {
  // Leftovers of an earlier sheet are cleared when it opens again.
  title_->setText(QStringLiteral("left over"));
  description_->setPlainText(QStringLiteral("left over"));
  ok_->setEnabled(true);
  controller_->addNewPhotoset(nullptr);
  ASSERT_EQ(ui_test::attachedSheet(window_), sheet_);
  EXPECT_TRUE(title_->text().isEmpty());
  EXPECT_TRUE(description_->toPlainText().isEmpty());
  EXPECT_FALSE(ok_->isEnabled());

  // Opening it again while it is up does not queue a second one.
  controller_->addNewPhotoset(nullptr);
  EXPECT_EQ(appkit::Sheets::waitingCount(window_), 0);

  QTest::keyClicks(title_, QStringLiteral("Not wanted"));
  cancel_->click();
  EXPECT_EQ(ui_test::attachedSheet(window_), nullptr);
  EXPECT_FALSE(sheet_->isVisible());
  EXPECT_TRUE(controller_->photosets().isEmpty());

  // Escape cancels as well.
  controller_->addNewPhotoset(nullptr);
  QTest::keyClicks(title_, QStringLiteral("Not wanted either"));
  QTest::keyClick(title_, Qt::Key_Escape);
  EXPECT_EQ(ui_test::attachedSheet(window_), nullptr);
  EXPECT_TRUE(controller_->photosets().isEmpty());

  // Confirmed without a title (the button is disabled, the action still reachable).
  controller_->addNewPhotoset(nullptr);
  controller_->closeNewPhotosetWindow(ok_);
  EXPECT_EQ(ui_test::attachedSheet(window_), nullptr);
  EXPECT_TRUE(controller_->photosets().isEmpty());
  EXPECT_EQ(view_->model()->rowCount(), 0);
}

TEST_F(PhotosetsTest, ClickingARowTogglesItsMark) {
  defineSet(QStringLiteral("Second"), QString());
  defineSet(QStringLiteral("First"), QString());
  auto mark = [this](int row) { return controller_->photosets()[row].value(QStringLiteral("selected")).toBool(); };

  clickRow(0);
  EXPECT_FALSE(mark(0));
  EXPECT_FALSE(shownChecked(0));
  EXPECT_TRUE(mark(1)) << "only the clicked row changes";
  clickRow(0);
  EXPECT_TRUE(mark(0));
  EXPECT_TRUE(shownChecked(0));

  // The click is about the row under the pointer, whichever row was selected before.
  view_->selectRow(0);
  clickRow(1);
  EXPECT_TRUE(mark(0));
  EXPECT_FALSE(mark(1));
  EXPECT_FALSE(shownChecked(1));

  // With no row selected the action changes nothing.
  view_->clearSelection();
  controller_->photosetCellClicked(nullptr);
  EXPECT_TRUE(mark(0));
  EXPECT_FALSE(mark(1));
}

TEST_F(PhotosetsTest, NoWalkWithoutAnUpload) {
  defineSet(QStringLiteral("Pending"), QString());
  // No completed upload has set the walk up: nothing is sent.
  EXPECT_FALSE(controller_->processNextSelectedPhotoset());
  EXPECT_FALSE(controller_->sharedCall()->isRunning());
}

}  // namespace
