#include "quorvelle/conversion/output_folder.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "quorvelle/appkit/files.h"

namespace com::Mirrowdale::Quorvelle {

namespace appkit = quorvelle::appkit;

appkit::Result<QString> makePrivateOutputFolder(const QString& parent) {
  QString base = parent.isEmpty() ? appkit::temporaryFolder() : parent;
  if (!base.endsWith(u'/')) base += u'/';
  QByteArray pattern = QFile::encodeName(base + QStringLiteral("Quorvelle-XXXXXX"));
  // mkdtemp makes the folder with mode 0700 and never reuses an existing entry.
  if (::mkdtemp(pattern.data()) == nullptr) {
    const int error = errno;
    return appkit::Status::failure(appkit::ErrorCode::WriteFailed,
                                   QStringLiteral("cannot make a folder in %1: %2")
                                       .arg(base, QString::fromLocal8Bit(std::strerror(error))));
  }
  return QFile::decodeName(pattern);
}

void removeOutput(const QString& file, const QString& folder) {
  if (!file.isEmpty() && appkit::isDeletableFile(file)) {
    const auto attributes = appkit::fileAttributes(file, appkit::Links::DoNotFollow);
    if (attributes && attributes->type == appkit::FileType::Regular) (void)appkit::removeFile(file);
  }
  if (!folder.isEmpty()) {
    const auto attributes = appkit::fileAttributes(folder, appkit::Links::DoNotFollow);
    // removeFile takes a folder only when it is empty, so nothing else in it is ever lost.
    if (attributes && attributes->type == appkit::FileType::Directory) (void)appkit::removeFile(folder);
  }
}

bool isUsableOutput(const QString& file) {
  if (file.isEmpty() || !appkit::isReadableFile(file)) return false;
  const auto attributes = appkit::fileAttributes(file, appkit::Links::DoNotFollow);
  return attributes && attributes->type == appkit::FileType::Regular && attributes->size > 0;
}

}  // namespace com::Mirrowdale::Quorvelle
