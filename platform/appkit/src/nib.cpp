#include "quorvelle/appkit/nib.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QUiLoader>

#include "quorvelle/appkit/activity_indicator.h"

namespace quorvelle::appkit {

namespace {

class FactoryLoader : public QUiLoader {
 public:
  explicit FactoryLoader(const std::map<QString, NibLoader::Factory>& factories)
      : factories_(factories) {}

  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    auto found = factories_.find(className);
    if (found == factories_.end()) return QUiLoader::createWidget(className, parent, name);
    QWidget* widget = found->second(parent);
    if (widget) widget->setObjectName(name);
    return widget;
  }

 private:
  const std::map<QString, NibLoader::Factory>& factories_;
};

// Screen readers and UI automation find controls by accessible name. Labels and buttons
// with text already expose their text; any other control that the description left
// unnamed gets its tool tip, else its object name.
void ensureAccessibleNames(QWidget* root) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->accessibleName().isEmpty() || qobject_cast<QLabel*>(w)) continue;
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty()) continue;
    if (!w->isWindow() && w->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(w)) continue;
    const QString name = w->toolTip().isEmpty() ? w->objectName() : w->toolTip();
    if (!name.isEmpty()) w->setAccessibleName(name);
  }
}

}  // namespace

Nib::~Nib() {
  for (const QPointer<QWidget>& window : windows_) delete window.data();
}

QList<QWidget*> Nib::windows() const {
  QList<QWidget*> result;
  for (const QPointer<QWidget>& window : windows_)
    if (window) result.append(window);
  return result;
}

QWidget* Nib::window(const QString& objectName) const {
  for (QWidget* w : windows())
    if (w->objectName() == objectName) return w;
  return nullptr;
}

QObject* Nib::object(const QString& objectName) const {
  if (objectName.isEmpty()) return nullptr;
  if (QWidget* w = window(objectName)) return w;
  for (QWidget* w : windows())
    if (QObject* found = w->findChild<QObject*>(objectName)) return found;
  return nullptr;
}

Status Nib::requireObjects(const QStringList& objectNames) const {
  QStringList missing;
  for (const QString& name : objectNames)
    if (!object(name)) missing.append(name);
  if (missing.isEmpty()) return {};
  return Status::failure(ErrorCode::NotFound,
                         QStringLiteral("missing from the window description: %1")
                             .arg(missing.join(QStringLiteral(", "))));
}

NibLoader::NibLoader() {
  registerClass<ActivityIndicator>(QStringLiteral("quorvelle::appkit::ActivityIndicator"));
}

void NibLoader::registerClass(const QString& className, Factory factory) {
  factories_[className] = std::move(factory);
}

Result<QWidget*> NibLoader::loadFile(const QString& uiFile) const {
  QFile file(uiFile);
  if (!file.exists())
    return Status::failure(ErrorCode::NotFound, QStringLiteral("%1: no such file").arg(uiFile));
  if (!file.open(QIODevice::ReadOnly))
    return Status::failure(ErrorCode::Unreadable, QStringLiteral("%1: %2").arg(uiFile, file.errorString()));
  FactoryLoader loader(factories_);
  loader.setWorkingDirectory(QFileInfo(uiFile).absoluteDir());
  QWidget* widget = loader.load(&file, nullptr);
  if (!widget) {
    const QString why = loader.errorString().isEmpty() ? QStringLiteral("not a window description")
                                                       : loader.errorString();
    return Status::failure(ErrorCode::Malformed, QStringLiteral("%1: %2").arg(uiFile, why));
  }
  ensureAccessibleNames(widget);
  return widget;
}

Result<std::unique_ptr<Nib>> NibLoader::load(const QString& nibFolder) const {
  QDir folder(nibFolder);
  if (nibFolder.isEmpty() || !folder.exists())
    return Status::failure(ErrorCode::NotFound,
                           QStringLiteral("%1: no such window description").arg(nibFolder));
  const QStringList files =
      folder.entryList({QStringLiteral("*.ui")}, QDir::Files | QDir::Readable, QDir::Name);
  if (files.isEmpty())
    return Status::failure(ErrorCode::NotFound,
                           QStringLiteral("%1: holds no window").arg(nibFolder));
  auto nib = std::make_unique<Nib>();
  for (const QString& name : files) {
    Result<QWidget*> window = loadFile(folder.filePath(name));
    if (!window) return window.status();  // what loaded so far goes with `nib`
    nib->adopt(window.value());
  }
  return nib;
}

}  // namespace quorvelle::appkit
