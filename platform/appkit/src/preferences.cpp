#include "quorvelle/appkit/preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdio.h>

#include <cmath>
#include <limits>

#include "quorvelle/appkit/files.h"
#include "quorvelle/appkit/property_list.h"

namespace quorvelle::appkit {

Preferences& Preferences::standard() {
  // Never destroyed: modules may still read it while the process shuts down.
  static Preferences* store = new Preferences(pathForIdentifier(applicationIdentifier()));
  return *store;
}

QString Preferences::applicationIdentifier() {
  QString id = QCoreApplication::applicationName();
  if (id.isEmpty()) {
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    id = QFileInfo(self).fileName();
  }
  if (id.isEmpty()) id = QStringLiteral("application");
  return id;
}

QString Preferences::pathForIdentifier(const QString& identifier) {
  QString config = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
  if (config.isEmpty() || !QDir::isAbsolutePath(config))
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + u'/' + identifier + u'/' + identifier + QStringLiteral(".plist");
}

Preferences::Preferences(QString filePath) : filePath_(std::move(filePath)) { load(); }

void Preferences::load() {
  Result<QVariantMap> read = readDictionaryFile(filePath_);
  if (read) {
    stored_ = read.value();
    return;
  }
  if (read.status().code() == ErrorCode::NotFound) return;

  // Something is there that we cannot use. Keep it for the user rather than replace it
  // with a file that may lack their tokens.
  loadStatus_ = read.status();
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = filePath_ + QStringLiteral(".unreadable-") + stamp;
  for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
    aside = filePath_ + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
  if (::rename(QFile::encodeName(filePath_).constData(), QFile::encodeName(aside).constData()) == 0)
    movedAside_ = aside;
  else
    writable_ = false;
}

QVariant Preferences::value(const QString& key) const {
  auto it = stored_.constFind(key);
  if (it != stored_.cend()) return it.value();
  return registered_.value(key);
}

Status Preferences::setValue(const QString& key, const QVariant& value) {
  if (!value.isValid()) return removeValue(key);
  stored_.insert(key, value);
  return synchronize();
}

Status Preferences::removeValue(const QString& key) {
  stored_.remove(key);
  return synchronize();
}

void Preferences::registerDefaults(const QVariantMap& fallbacks) {
  for (auto it = fallbacks.cbegin(); it != fallbacks.cend(); ++it) registered_.insert(it.key(), it.value());
}

Status Preferences::synchronize() {
  if (!writable_)
    return Status::failure(ErrorCode::Blocked,
                           QStringLiteral("%1 could not be read nor moved aside; not replacing it")
                               .arg(filePath_));
  Result<QByteArray> xml = propertyListXml(QVariant(stored_));
  if (!xml) return xml.status();
  const QString folder = QFileInfo(filePath_).absolutePath();
  if (!QDir().mkpath(folder))
    return Status::failure(ErrorCode::WriteFailed, QStringLiteral("cannot create %1").arg(folder));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return writeFileAtomically(filePath_, xml.value(), 0600);
}

qint64 Preferences::integerFrom(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return value.toLongLong();
    case QMetaType::Double: {
      const double d = value.toDouble();
      if (std::isnan(d)) return 0;
      if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
      if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
      return static_cast<qint64>(d);
    }
    default:
      return 0;
  }
}

bool Preferences::booleanFrom(const QVariant& value) {
  if (value.typeId() == QMetaType::Double) return value.toDouble() != 0.0;
  return integerFrom(value) != 0;
}

}  // namespace quorvelle::appkit
