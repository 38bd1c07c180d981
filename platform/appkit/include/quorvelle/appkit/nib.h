// Window descriptions loaded at run time. A description is a folder ("Name.nib") holding
// one Qt Designer .ui file per top-level window; the files are loaded in name order.
// Classes of our own that a .ui names are made by factories registered with the loader.
// Outlets are found by object name. A missing or broken description is an error value.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT Nib {
 public:
  Nib() = default;
  Nib(const Nib&) = delete;
  Nib& operator=(const Nib&) = delete;
  // Deletes the windows it loaded (and with them whatever they own).
  ~Nib();

  // The top-level windows, in load order (windows already deleted are skipped).
  QList<QWidget*> windows() const;
  // A top-level window by object name, or null.
  QWidget* window(const QString& objectName) const;
  // Any object of the description by object name (windows first), or null.
  QObject* object(const QString& objectName) const;
  template <class T>
  T* outlet(const QString& objectName) const {
    return qobject_cast<T*>(object(objectName));
  }
  // NotFound naming every name that has no object.
  Status requireObjects(const QStringList& objectNames) const;

  void adopt(QWidget* window) { windows_.append(window); }

 private:
  QList<QPointer<QWidget>> windows_;
};

class QUORVELLE_APPKIT_EXPORT NibLoader {
 public:
  using Factory = std::function<QWidget*(QWidget* parent)>;

  // Knows this library's own widget classes (quorvelle::appkit::ActivityIndicator).
  NibLoader();

  void registerClass(const QString& className, Factory factory);
  template <class W>
  void registerClass(const QString& className) {
    registerClass(className, [](QWidget* parent) -> QWidget* { return new W(parent); });
  }

  // Loads every .ui file of the folder. NotFound when the folder is missing or holds no
  // .ui file; Malformed when a file does not load.
  Result<std::unique_ptr<Nib>> load(const QString& nibFolder) const;
  // One .ui file.
  Result<QWidget*> loadFile(const QString& uiFile) const;

 private:
  std::map<QString, Factory> factories_;
};

}  // namespace quorvelle::appkit
