// Where a conversion writes its copy: a folder of its own, made fresh (mode 0700) inside the
// user's temporary folder for each export. Nobody else can plant a file or a link in it, and
// a file of the user's that happens to share the document's name is never touched.
#pragma once

#include <QString>

#include "quorvelle/appkit/status.h"

namespace com::Mirrowdale::Quorvelle {

// Makes a new private folder under `parent` (the user's temporary folder when empty) and
// returns its path without a trailing slash.
quorvelle::appkit::Result<QString> makePrivateOutputFolder(const QString& parent = QString());

// Deletes `file` when it is a regular file (not followed through a link) that the user may
// delete, then `folder` when it is left empty. Either may be empty; errors are ignored.
void removeOutput(const QString& file, const QString& folder);

// The output is usable: a readable, non-empty regular file, read without following a link.
bool isUsableOutput(const QString& file);

}  // namespace com::Mirrowdale::Quorvelle
