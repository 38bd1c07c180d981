// Opening things for the user. A web address goes to $BROWSER when set (run detached with
// the address as its last argument, or in place of a "%s"), else to the desktop. A file
// goes to its default application through the desktop. QUORVELLE_OPEN_COMMAND, when set,
// receives both instead, so a test sees what would have opened.
#pragma once

#include <QString>
#include <QUrl>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

QUORVELLE_APPKIT_EXPORT Status openURL(const QUrl& url);
QUORVELLE_APPKIT_EXPORT Status openFile(const QString& path);

}  // namespace quorvelle::appkit
