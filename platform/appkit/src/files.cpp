#include "quorvelle/appkit/files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include <string>

namespace quorvelle::appkit {

namespace {

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString errnoText(int err) { return QString::fromLocal8Bit(strerror(err)); }

Status writeFailure(const QString& what, const QString& path, int err) {
  return Status::failure(ErrorCode::WriteFailed,
                         QStringLiteral("%1 %2: %3").arg(what, path, errnoText(err)));
}

QString parentFolder(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const qsizetype slash = absolute.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

Result<FileAttributes> fileAttributes(const QString& path, Links links) {
  struct stat st {};
  const std::string p = local(path);
  const int rc = links == Links::Follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st);
  if (rc != 0) {
    const int err = errno;
    return Status::failure(err == ENOENT || err == ENOTDIR ? ErrorCode::NotFound
                                                           : ErrorCode::Unreadable,
                           QStringLiteral("%1: %2").arg(path, errnoText(err)));
  }
  FileAttributes attributes;
  if (S_ISREG(st.st_mode))
    attributes.type = FileType::Regular;
  else if (S_ISDIR(st.st_mode))
    attributes.type = FileType::Directory;
  else if (S_ISLNK(st.st_mode))
    attributes.type = FileType::SymbolicLink;
  attributes.size = static_cast<qint64>(st.st_size);
  attributes.permissions = st.st_mode & 07777;
  return attributes;
}

bool isReadableFile(const QString& path) { return ::access(local(path).c_str(), R_OK) == 0; }

bool isDeletableFile(const QString& path) {
  struct stat entry {};
  if (::lstat(local(path).c_str(), &entry) != 0) return false;
  const std::string folder = local(parentFolder(path));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct stat parent {};
  if (::stat(folder.c_str(), &parent) != 0) return false;
  if (parent.st_mode & S_ISVTX) {
    const uid_t me = ::geteuid();
    return me == 0 || entry.st_uid == me || parent.st_uid == me;
  }
  return true;
}

Status removeFile(const QString& path) {
  const std::string p = local(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0)
    return Status::failure(ErrorCode::NotFound, QStringLiteral("%1: %2").arg(path, errnoText(errno)));
  const int rc = S_ISDIR(st.st_mode) ? ::rmdir(p.c_str()) : ::unlink(p.c_str());
  if (rc != 0) return writeFailure(QStringLiteral("cannot remove"), path, errno);
  return {};
}

QString temporaryFolder() {
  const QByteArray env = qgetenv("TMPDIR");
  QString folder = env.isEmpty() ? QString() : QFile::decodeName(env);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QStringLiteral("/tmp");
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

Status writeFileAtomically(const QString& path, const QByteArray& bytes, mode_t mode) {
  const QString folder = parentFolder(path);
  std::string temp = local(path) + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return writeFailure(QStringLiteral("cannot create a file beside"), path, errno);

  auto fail = [&](const QString& what) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return writeFailure(what, path, err);
  };
  if (::fchmod(fd, mode & 07777) != 0) return fail(QStringLiteral("cannot set the mode of"));
  if (!writeAll(fd, bytes)) return fail(QStringLiteral("cannot write"));
  if (::fsync(fd) != 0) return fail(QStringLiteral("cannot sync"));
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return writeFailure(QStringLiteral("cannot close"), path, err);
  }
  if (::rename(temp.c_str(), local(path).c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return writeFailure(QStringLiteral("cannot replace"), path, err);
  }
  // The rename is only durable once the folder's entry is on disk too.
  const int dir = ::open(local(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace quorvelle::appkit
