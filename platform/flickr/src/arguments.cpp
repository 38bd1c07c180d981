#include "quorvelle/flickr/arguments.h"

#include <QSet>

#include "quorvelle/flickr/error_codes.h"

namespace quorvelle::flickr {

namespace {

Failure refused(const QString& why) { return {errc::invalidArgument, why}; }

bool isArgumentName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    const char16_t u = c.unicode();
    if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
          u == u'_'))
      return false;
  }
  return true;
}

// The value as sent, or a null QByteArray when it cannot be sent.
QByteArray wireValue(const QVariant& value) {
  if (isNullMarker(value)) return QByteArray("");
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString text = value.toString();
      if (text.isNull()) return {};
      QByteArray bytes = text.toUtf8();
      if (bytes.isNull()) bytes = QByteArray("");  // empty but present
      return bytes;
    }
    case QMetaType::Bool:
      return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return value.toString().toUtf8();
    default:
      return {};
  }
}

}  // namespace

QVariant nullMarker() { return QVariant::fromValue(NullMarker{}); }

bool isNullMarker(const QVariant& value) {
  return value.metaType() == QMetaType::fromType<NullMarker>();
}

Result<PreparedArguments> prepareArguments(const QVariantList& list) {
  if (list.size() % 2 != 0)
    return refused(QStringLiteral("argument list does not alternate names and values"));

  PreparedArguments prepared;
  QSet<QString> seen;
  for (qsizetype i = 0; i < list.size(); i += 2) {
    if (list[i].typeId() != QMetaType::QString || !isArgumentName(list[i].toString()))
      return refused(QStringLiteral("argument %1 has no valid name").arg(i / 2 + 1));
    const QString name = list[i].toString();
    const QVariant& value = list[i + 1];

    if (name == u"auth" && isNullMarker(value)) continue;
    if (name == u"api_key" || name == u"api_sig" || name == u"method" ||
        name.startsWith(u"oauth_"))
      return refused(QStringLiteral("argument '%1' is reserved").arg(name));
    if (seen.contains(name)) return refused(QStringLiteral("argument '%1' is repeated").arg(name));
    seen.insert(name);

    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
      return refused(QStringLiteral("argument '%1' has no value").arg(name));
    const QByteArray wire = wireValue(value);
    if (wire.isNull())
      return refused(QStringLiteral("argument '%1' has a value that cannot be sent").arg(name));

    if (name == u"auth_token") prepared.carriesToken = true;
    prepared.parameters.append({name.toUtf8(), wire});
  }
  return prepared;
}

}  // namespace quorvelle::flickr
