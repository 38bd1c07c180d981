// Owns the windows of one window description and the main window among them. The
// description is loaded on the first window() call; then awakeFromNib() runs, once,
// with every outlet findable by object name. Objects that are not widgets are made by
// the subclass and wired there.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/nib.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT WindowController : public QObject {
  Q_OBJECT
 public:
  // `windowName`: the object name of the main window in the description.
  WindowController(QString nibFolder, QString windowName, QObject* parent = nullptr);
  ~WindowController() override;

  // Register the description's own classes here before the first window() call.
  NibLoader& loader() { return loader_; }

  // The main window, loading the description first if needed; null when it could not be
  // loaded (loadStatus() says why; no second attempt is made).
  QWidget* window();
  bool isWindowLoaded() const { return nib_ != nullptr; }
  const Status& loadStatus() const { return loadStatus_; }
  // The loaded description, or null.
  Nib* nib() const { return nib_.get(); }

  // Centres the main window on its screen.
  void centerWindow();
  // Shows the main window, brings it to the front and gives it the keyboard.
  void showWindow();
  void close();

 protected:
  virtual void awakeFromNib() {}

 private:
  QString nibFolder_;
  QString windowName_;
  NibLoader loader_;
  std::unique_ptr<Nib> nib_;
  Status loadStatus_;
  bool attempted_ = false;
};

}  // namespace quorvelle::appkit
