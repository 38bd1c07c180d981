// A table whose rows are check boxes with a title, fed by a data source. A click on a row
// reports that row (the one under the pointer, whatever row is selected) and changes
// nothing by itself: the owner flips its record and calls reloadData(), as with any data
// source. The rows are checkable for the keyboard (Space) and assistive technology (the
// cell's toggle action) too; every way reports the row once.
#pragma once

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QString>

#include <functional>

#include "quorvelle/appkit/export.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT CheckListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct Row {
    QString title;
    bool checked = false;
  };
  using RowCount = std::function<int()>;
  using RowAt = std::function<Row(int row)>;

  CheckListModel(RowCount rowCount, RowAt rowAt, QObject* parent = nullptr);

  // Shows this model in `view` and reports the view's clicks (and Enter on a row).
  void attach(QAbstractItemView* view);
  // Asks the data source again.
  void reloadData();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A request to change a row's mark: reported as a click on that row, never stored here.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void rowClicked(int row);

 private:
  RowCount rowCount_;
  RowAt rowAt_;
  // The row a mouse press is on, and the row whose box that press's release has toggled: the
  // view's click signal for the same release must not report it a second time.
  int pressedRow_ = -1;
  int toggledByRelease_ = -1;
};

}  // namespace quorvelle::appkit
