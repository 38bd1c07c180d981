// Method arguments as callers give them: a flat list alternating names (QString) and
// values. A value is text, a number or a bool; nullMarker() stands for an empty value.
// An absent value — an invalid QVariant, or a null QString such as a key path lookup that
// found nothing — makes the call fail before anything is sent.
//
// The pair ("auth", nullMarker()) asks for the call to act for the signed-in account. It
// is never sent as an argument: the context's token goes out as auth_token with every call
// whose list carries no auth_token of its own.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "quorvelle/flickr/export.h"
#include "quorvelle/flickr/result.h"
#include "quorvelle/flickr/signer.h"

namespace quorvelle::flickr {

struct NullMarker {
  bool operator==(const NullMarker&) const = default;
};

QUORVELLE_FLICKR_EXPORT QVariant nullMarker();
QUORVELLE_FLICKR_EXPORT bool isNullMarker(const QVariant& value);

struct PreparedArguments {
  Parameters parameters;      // what is sent, in list order
  bool carriesToken = false;  // the list has an auth_token of its own
};

// Checks and converts an argument list. Names are letters, digits and '_'; the names the
// signing scheme owns (api_key, api_sig, method) are refused, as are repeated names.
QUORVELLE_FLICKR_EXPORT Result<PreparedArguments> prepareArguments(const QVariantList& list);

}  // namespace quorvelle::flickr

Q_DECLARE_METATYPE(quorvelle::flickr::NullMarker)
