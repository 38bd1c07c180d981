// Property lists as Qt values. Dictionaries become QVariantMap (so they are written in
// a stable, sorted key order), arrays QVariantList, integers qint64, booleans bool, reals
// double, strings QString, data QByteArray and dates QDateTime (UTC).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

// Parses XML or binary property-list bytes. Malformed when they are neither.
QUORVELLE_APPKIT_EXPORT Result<QVariant> parsePropertyList(const QByteArray& bytes);

// Reads a whole file: NotFound, Unreadable or Malformed on failure.
QUORVELLE_APPKIT_EXPORT Result<QVariant> readPropertyListFile(const QString& path);

// Same, but the top level must be a dictionary (Malformed otherwise).
QUORVELLE_APPKIT_EXPORT Result<QVariantMap> readDictionaryFile(const QString& path);

// XML form of a value. Malformed when the value (or something inside it) has no
// property-list type.
QUORVELLE_APPKIT_EXPORT Result<QByteArray> propertyListXml(const QVariant& value);

}  // namespace quorvelle::appkit
