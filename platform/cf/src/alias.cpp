// Making alias records from the file system, and finding their files again.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "path_rules.h"
#include "quorvelle/cf/alias.h"
#include "quorvelle/cf/url.h"

namespace quorvelle::cf {
namespace {

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// For errno values other than "not there".
ErrorCode codeForErrno(int e) { return (e == EACCES || e == EPERM) ? err::permErr : err::ioErr; }

std::string describe(const std::string& path, int e) { return path + ": " + std::strerror(e); }

std::string joinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// An entry of `folder` that is the file `wanted` (same device, inode and modification
// time), by its name; "" when there is none.
std::string findByIdentity(const std::string& folder, const FileIdentity& wanted) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // lstat: a link to the file is not the file.
    if (::lstat(joinPath(folder, name).c_str(), &st) != 0) continue;
    if (identityOf(st) == wanted) return name;
  }
  return {};
}

}  // namespace

MadeAlias makeMinimalAlias(std::string_view folder, std::string_view name) {
  MadeAlias made;
  auto fail = [&made](ErrorCode code, std::string message) {
    made.record.clear();
    made.code = code;
    made.message = std::move(message);
    return made;
  };
  if (folder.empty()) return fail(err::paramErr, "no folder given");
  Result<FileUrl> folderUrl = FileUrl::fromPathBytes(folder);
  if (!folderUrl) return fail(err::paramErr, "folder path: " + folderUrl.message());
  std::string why;
  if (detail::checkFileName(name, &why) != err::noErr) return fail(err::bdNamErr, why);

  AliasRecord record;
  record.folder = folderUrl->path();
  record.name = std::string(name);
  if (detail::checkFolderPath(record.folder, &why) != err::noErr) return fail(err::paramErr, why);

  struct stat st {};
  if (::stat(record.folder.c_str(), &st) != 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR)
      return fail(err::dirNFErr, "folder does not exist: " + record.folder);
    return fail(codeForErrno(e), describe(record.folder, e));
  }
  if (!S_ISDIR(st.st_mode)) return fail(err::dirNFErr, "not a folder: " + record.folder);

  const std::string target = record.path();
  ErrorCode code = err::noErr;
  std::string message;
  if (::stat(target.c_str(), &st) == 0) {
    record.identity = identityOf(st);
  } else if (errno == ENOENT) {
    // The usual case for a file still to be written: the record is made all the same.
    code = err::fnfErr;
    message = "file does not exist yet: " + target;
  } else {
    const int e = errno;
    return fail(codeForErrno(e), describe(target, e));
  }
  Result<std::vector<std::uint8_t>> bytes = encodeAlias(record);
  if (!bytes) return fail(bytes.code(), bytes.message());
  made.record = std::move(bytes).value();
  made.code = code;
  made.message = std::move(message);
  return made;
}

Result<std::vector<std::uint8_t>> makeAlias(std::string_view path) {
  using R = Result<std::vector<std::uint8_t>>;
  if (path.empty()) return R::failure(err::paramErr, "no path given");
  if (path.find('\0') != std::string_view::npos || !isValidUtf8(path))
    return R::failure(err::bdNamErr, "path is not valid UTF-8 text");
  Result<FileUrl> url = FileUrl::fromPathBytes(path);
  if (!url) return R::failure(err::paramErr, url.message());
  const std::optional<std::string> name = url->lastComponent();
  const std::optional<FileUrl> folder = url->deletingLastComponent();
  if (!name || !folder) return R::failure(err::paramErr, "path has no file name: " + url->path());
  MadeAlias made = makeMinimalAlias(folder->path(), *name);
  if (made.code != err::noErr) return R::failure(made.code, made.message);
  return std::move(made.record);
}

Result<ResolvedAlias> resolveAlias(const std::uint8_t* data, std::size_t size) {
  using R = Result<ResolvedAlias>;
  Result<AliasRecord> decoded = decodeAlias(data, size);
  if (!decoded) return decoded.error();
  const AliasRecord& record = decoded.value();

  struct stat st {};
  if (::stat(record.folder.c_str(), &st) != 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR)
      return R::failure(err::fnfErr, "folder no longer exists: " + record.folder);
    return R::failure(codeForErrno(e), describe(record.folder, e));
  }
  if (!S_ISDIR(st.st_mode)) return R::failure(err::fnfErr, "no longer a folder: " + record.folder);

  ResolvedAlias resolved;
  resolved.path = record.path();
  if (::stat(resolved.path.c_str(), &st) == 0) {
    resolved.identityChanged = record.identity && !record.identity->sameFileAs(identityOf(st));
    return resolved;
  }
  const int e = errno;
  if (e != ENOENT) return R::failure(codeForErrno(e), describe(resolved.path, e));
  if (record.identity) {
    const std::string newName = findByIdentity(record.folder, *record.identity);
    if (!newName.empty()) {
      resolved.path = joinPath(record.folder, newName);
      resolved.moved = true;
      return resolved;
    }
  }
  return R::failure(err::fnfErr, "file no longer exists: " + resolved.path);
}

}  // namespace quorvelle::cf
