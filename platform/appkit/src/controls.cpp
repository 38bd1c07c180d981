#include "quorvelle/appkit/controls.h"

#include <QApplication>
#include <QSignalBlocker>

#include <cmath>

namespace quorvelle::appkit {

namespace {

QList<QAbstractButton*> cells(const QWidget* matrix) {
  QList<QAbstractButton*> result;
  if (!matrix) return result;
  for (QAbstractButton* b : matrix->findChildren<QAbstractButton*>())
    if (b->isCheckable()) result.append(b);
  return result;
}

}  // namespace

int tagOf(const QObject* object) {
  if (!object) return 0;
  const QVariant tag = object->property("tag");
  return tag.isValid() ? tag.toInt() : 0;
}

int selectedTag(const QWidget* matrix, int none) {
  for (QAbstractButton* cell : cells(matrix))
    if (cell->isChecked()) return tagOf(cell);
  return none;
}

bool selectCellWithTag(QWidget* matrix, int tag) {
  for (QAbstractButton* cell : cells(matrix))
    if (tagOf(cell) == tag) {
      setCheckedSilently(cell, true);
      return true;
    }
  return false;
}

void setCheckedSilently(QAbstractButton* button, bool checked) {
  if (!button) return;
  const QSignalBlocker block(button);
  button->setChecked(checked);
}

bool isOn(const QAbstractButton* button) {
  if (!button) return false;
  if (auto* box = qobject_cast<const QCheckBox*>(button)) return box->checkState() == Qt::Checked;
  return button->isChecked();
}

void setScaledValue(QSlider* slider, double value, int scale) {
  if (!slider) return;
  const QSignalBlocker block(slider);
  const double position = std::isfinite(value) ? std::round(value * scale) : slider->minimum();
  slider->setValue(static_cast<int>(std::clamp<double>(position, slider->minimum(), slider->maximum())));
}

double scaledValue(const QSlider* slider, int scale) {
  return slider && scale != 0 ? double(slider->value()) / scale : 0.0;
}

void selectIndexSilently(QComboBox* box, int index) {
  if (!box) return;
  const QSignalBlocker block(box);
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

bool selectTabWithIdentifier(QTabWidget* tabs, const QString& identifier) {
  if (!tabs || identifier.isEmpty()) return false;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->objectName() == identifier) {
      tabs->setCurrentIndex(i);
      return true;
    }
  return false;
}

bool applicationKitAvailable() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace quorvelle::appkit
