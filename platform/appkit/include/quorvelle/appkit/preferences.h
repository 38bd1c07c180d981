// Per-user preferences of the running application: one XML property list per application
// identifier, $XDG_CONFIG_HOME/<id>/<id>.plist (mode 0600, because it holds sign-in
// tokens). There is one store per process (standard()), shared by the host and every
// module it loads, so no one overwrites another's keys with a stale copy.
//
// Every change is written at once, atomically. A write that fails leaves the file as it
// was and keeps the change in memory; the next change writes everything again. A file
// that cannot be read or parsed is moved aside, never overwritten, and the store starts
// empty.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT Preferences {
 public:
  // The running application's store, made on first use from applicationIdentifier().
  static Preferences& standard();

  // QCoreApplication::applicationName(), else the program's file name.
  static QString applicationIdentifier();

  // Where the preferences of an application live.
  static QString pathForIdentifier(const QString& identifier);

  // A store on an explicit file; reads it at once.
  explicit Preferences(QString filePath);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  const QString& filePath() const { return filePath_; }

  // How reading the file went: ok (also when there was no file yet), or why the store
  // started empty.
  const Status& loadStatus() const { return loadStatus_; }
  // Where an unreadable file was moved, or empty.
  const QString& movedAsidePath() const { return movedAside_; }

  // The stored value, else the registered fall-back, else an invalid QVariant.
  QVariant value(const QString& key) const;
  bool hasStoredValue(const QString& key) const { return stored_.contains(key); }

  // Stores and writes at once. Blocked when the old file could not be moved aside (so
  // it is never overwritten); WriteFailed when the write failed. The value stays in
  // memory either way.
  Status setValue(const QString& key, const QVariant& value);
  Status removeValue(const QString& key);

  // Fall-backs answered while nothing is stored under a key; never written to the file.
  void registerDefaults(const QVariantMap& fallbacks);

  // Writes the whole store again.
  Status synchronize();

  // Number readers: integers and booleans read as each other (true is 1; any non-zero
  // integer is true), reals are truncated, anything else reads as 0 / false.
  static qint64 integerFrom(const QVariant& value);
  static bool booleanFrom(const QVariant& value);

 private:
  void load();

  QString filePath_;
  QVariantMap stored_;
  QVariantMap registered_;
  Status loadStatus_;
  QString movedAside_;
  bool writable_ = true;
};

}  // namespace quorvelle::appkit
