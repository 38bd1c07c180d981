// name=value&name=value with every byte outside the unreserved set percent-encoded, for
// request bodies and query strings alike.
#pragma once

#include <QByteArray>

#include "quorvelle/flickr/signer.h"

namespace quorvelle::flickr::internal {

inline QByteArray formEncode(const Parameters& params) {
  QByteArray out;
  for (const auto& [name, value] : params) {
    if (!out.isEmpty()) out += '&';
    out += name.toPercentEncoding();
    out += '=';
    out += value.toPercentEncoding();
  }
  return out;
}

}  // namespace quorvelle::flickr::internal
