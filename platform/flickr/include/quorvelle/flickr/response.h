// The service's XML answer as a nested dictionary: the keys at the top are the children of
// <rsp>; in each element attributes appear under "_" + name, text under "$", each child
// under its own name (several children of one name as a list, in document order).
// <rsp stat="ok"><frob>123</frob></rsp> gives {"frob": {"$": "123"}}.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QStringView>
#include <QVariant>
#include <QVariantMap>

#include "quorvelle/flickr/export.h"
#include "quorvelle/flickr/result.h"

namespace quorvelle::flickr {

// A finished call's answer: the document as received and its dictionary.
struct Response {
  QByteArray document;
  QVariantMap dictionary;
};

// Reads a service answer. stat="fail" gives the service's code and message; anything that
// is not a well-formed <rsp> answer gives errc::malformedAnswer with the line and column
// where reading stopped.
QUORVELLE_FLICKR_EXPORT Result<QVariantMap> parseAnswer(const QByteArray& document);

// Walks dot-separated keys from root ("auth.user._nsid"). A decimal key indexes a list
// ("photosets.photoset.0._id"). An invalid QVariant when any step is missing.
QUORVELLE_FLICKR_EXPORT QVariant valueForKeyPath(const QVariant& root, QStringView path);
QUORVELLE_FLICKR_EXPORT QVariant valueForKeyPath(const QVariantMap& root, QStringView path);

// The value at path as text, or a null QString when it is missing or not text.
QUORVELLE_FLICKR_EXPORT QString stringForKeyPath(const QVariantMap& root, QStringView path);

}  // namespace quorvelle::flickr

Q_DECLARE_METATYPE(quorvelle::flickr::Response)
