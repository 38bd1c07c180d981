// File queries and writes the way the module needs them: attributes read with or without
// following a final symbolic link, the platform's own idea of "deletable", and a write
// that either replaces a file whole or leaves the old one untouched.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

enum class FileType { Regular, Directory, SymbolicLink, Other };

struct FileAttributes {
  FileType type = FileType::Other;
  qint64 size = 0;
  mode_t permissions = 0;  // the permission bits only
};

enum class Links { Follow, DoNotFollow };

// NotFound when nothing is at the path (with DoNotFollow, a dangling link is found).
QUORVELLE_APPKIT_EXPORT Result<FileAttributes> fileAttributes(const QString& path, Links links);

// The calling user may read the file.
QUORVELLE_APPKIT_EXPORT bool isReadableFile(const QString& path);

// The calling user may remove the entry: its folder is writable and searchable, and when
// that folder has the sticky bit, the user owns the entry or the folder (or is root).
QUORVELLE_APPKIT_EXPORT bool isDeletableFile(const QString& path);

// Removes one entry (a link itself, never its target; a folder only when empty).
QUORVELLE_APPKIT_EXPORT Status removeFile(const QString& path);

// The user's temporary folder with a trailing slash: $TMPDIR when it names a folder,
// else "/tmp/".
QUORVELLE_APPKIT_EXPORT QString temporaryFolder();

// Replaces `path` with `bytes`: writes a new file beside it, syncs it, renames it over the
// old one and syncs the folder. On any failure the old file is untouched and the new one
// removed. The new file gets `mode` (permission bits) whatever the umask.
QUORVELLE_APPKIT_EXPORT Status writeFileAtomically(const QString& path, const QByteArray& bytes,
                                                   mode_t mode);

}  // namespace quorvelle::appkit
