#include <gtest/gtest.h>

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

  rows.clear();
  model.reloadData();
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
