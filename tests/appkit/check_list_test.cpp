#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <vector>

#include "qt_application.h"
#include "quorvelle/appkit/check_list.h"

namespace {

using quorvelle::appkit::CheckListModel;

TEST(AppkitCheckList, AClickReportsTheClickedRowNotTheSelectedOne) {
  quorvelle::test::qtApplication();
  std::vector<CheckListModel::Row> rows{{QStringLiteral("Holidays"), false},
                                        {QStringLiteral("<b>Family</b>"), true},
                                        {QStringLiteral("Work"), false}};
  CheckListModel model([&] { return int(rows.size()); }, [&](int r) { return rows[size_t(r)]; });
  QTableView view;
  view.resize(300, 200);
  model.attach(&view);
  view.show();
  // The owner flips its record, as the data source it is.
  QObject::connect(&model, &CheckListModel::rowClicked, [&](int r) {
    rows[size_t(r)].checked = !rows[size_t(r)].checked;
    model.reloadData();
  });
  QSignalSpy clicked(&model, &CheckListModel::rowClicked);
  view.selectRow(0);

  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(2, 0)).center());
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
  EXPECT_TRUE(rows[2].checked);
  EXPECT_FALSE(rows[0].checked);
  EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("<b>Family</b>"));

  // A click on the box itself is one toggle too, not two.
  const QRect box = view.visualRect(model.index(1, 0));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
  EXPECT_EQ(clicked.count(), 2);
  EXPECT_FALSE(rows[1].checked);

  // Space on the current row toggles it once, and assistive technology sees each row as a
  // check box with its mark.
  view.setFocus();
  view.setCurrentIndex(model.index(0, 0));
  QTest::keyClick(&view, Qt::Key_Space);
  EXPECT_EQ(clicked.count(), 3);
  EXPECT_TRUE(rows[0].checked);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(0, 0)).center());
  EXPECT_EQ(clicked.count(), 4) << "a click right after a keyboard toggle was swallowed";
  EXPECT_FALSE(rows[0].checked);

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->tableInterface(), nullptr);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(r, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().checkable);
    EXPECT_EQ(bool(cell->state().checked), rows[size_t(r)].checked);
  }

  rows.clear();
  model.reloadData();
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
