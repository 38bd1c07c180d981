#include "quorvelle/appkit/check_list.h"

#include <QTimer>

namespace quorvelle::appkit {

CheckListModel::CheckListModel(RowCount rowCount, RowAt rowAt, QObject* parent)
    : QAbstractTableModel(parent), rowCount_(std::move(rowCount)), rowAt_(std::move(rowAt)) {}

void CheckListModel::attach(QAbstractItemView* view) {
  if (!view) return;
  view->setModel(this);
  // The click's own index, not the selection: the selection may still be another row.
  connect(view, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    pressedRow_ = index.isValid() ? index.row() : -1;
  });
  connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    const bool toggled = index.isValid() && toggledByRelease_ == index.row();
    pressedRow_ = toggledByRelease_ = -1;
    if (index.isValid() && !toggled) emit rowClicked(index.row());
  });
  connect(view, &QAbstractItemView::activated, this, [this, view](const QModelIndex& index) {
    // activated also follows a click on some styles; only keyboard activation counts here.
    if (index.isValid() && view->hasFocus() && !view->underMouse()) emit rowClicked(index.row());
  });
}

void CheckListModel::reloadData() {
  beginResetModel();
  endResetModel();
}

int CheckListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !rowCount_) return 0;
  return std::max(0, rowCount_());
}

int CheckListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant CheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !rowAt_ || index.row() >= rowCount()) return {};
  const Row row = rowAt_(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return row.title;
    case Qt::CheckStateRole:
      return row.checked ? Qt::Checked : Qt::Unchecked;
    default:
      return {};
  }
}

Qt::ItemFlags CheckListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

bool CheckListModel::setData(const QModelIndex& index, const QVariant&, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount()) return false;
  // A mouse release on the box comes here first and then as the view's click; a keyboard
  // toggle comes here alone. The marks are forgotten once this event is done.
  if (pressedRow_ == index.row()) {
    toggledByRelease_ = index.row();
    QTimer::singleShot(0, this, [this] { pressedRow_ = toggledByRelease_ = -1; });
  }
  emit rowClicked(index.row());
  return true;
}

}  // namespace quorvelle::appkit
