/*
 * Moves bytes between host memory handles and strings or alias records, using the handle suite for
 * size, locking, allocation and disposal. LockedHandle ties each lock to a scope, so every early
 * return unlocks the handle. AliasToPath resolves a record read from a locked handle into a UTF-8
 * path. MakeAliasForNewFile builds a record for a path and copies it into a fresh handle that it
 * passes to the caller.
 */
#include "conversions.h"

#include <cstring>

#include "quorvelle/cf/alias.h"
#include "quorvelle/cf/url.h"
#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace cf = quorvelle::cf;

namespace {

// Locks a handle for the life of the object.
class LockedHandle {
 public:
  // data_ is set only when the lock call returns 0, so a failed lock leaves data() null and the
  // destructor does not try to unlock.
  LockedHandle(const HostHandleSuite& suite, HostHandle handle) : suite_(suite), handle_(handle) {
    char* address = nullptr;
    if (suite_.setLock(handle_, HOST_TRUE, &address, nullptr) == 0) data_ = address;
  }
  ~LockedHandle() {
    if (data_) {
      char* ignored = nullptr;
      suite_.setLock(handle_, HOST_FALSE, &ignored, nullptr);
    }
  }
  // Copying is removed so that one lock is released exactly once.
  LockedHandle(const LockedHandle&) = delete;
  LockedHandle& operator=(const LockedHandle&) = delete;
  char* data() const { return data_; }

 private:
  const HostHandleSuite& suite_;
  HostHandle handle_;
  char* data_ = nullptr;
};

}  // namespace

HostErr HandleToString(HostHandle handle, std::string& text) {
  text.clear();
  const HostHandleSuite& handles = handleSuite();
  // The size is read before locking and used as the exact byte count, so the copy stops at the
  // handle's end whatever bytes it holds, NULs included.
  const int32_t size = handles.getSize(handle);
  if (size <= 0) return kHandleEmptyErr;
  LockedHandle locked(handles, handle);
  if (!locked.data()) return kHandleEmptyErr;
  text.assign(locked.data(), static_cast<std::size_t>(size));
  return 0;
}

int16_t AliasToPath(HostHandle alias, std::string& path) {
  const HostHandleSuite& handles = handleSuite();
  const int32_t size = handles.getSize(alias);
  if (size <= 0) return cf::err::paramErr;
  std::string resolvedPath;
  {
    // The path is copied out inside this block, so the handle is unlocked before the path is
    // checked and handed back.
    LockedHandle locked(handles, alias);
    if (!locked.data()) return cf::err::paramErr;
    const auto resolved = cf::resolveAlias(reinterpret_cast<const std::uint8_t*>(locked.data()),
                                           static_cast<std::size_t>(size));
    if (!resolved) return resolved.code();
    resolvedPath = resolved->path;
  }
  if (resolvedPath.empty()) return cf::err::couldNotMakeURLErr;
  if (!cf::isValidUtf8(resolvedPath)) return cf::err::paramErr;
  path = std::move(resolvedPath);
  return 0;
}

int16_t MakeAliasForNewFile(const std::string& path, HostHandle& alias) {
  alias = nullptr;
  const auto url = cf::FileUrl::fromPathBytes(path);
  if (!url) return cf::err::couldNotMakeURLErr;
  const std::optional<cf::FileUrl> folder = url->deletingLastComponent();
  const std::optional<std::string> name = url->lastComponent();
  if (!folder || !name) return cf::err::couldNotMakeURLErr;
  if (!folder->isDirectory()) return cf::err::paramErr;

  const cf::MadeAlias made = cf::makeMinimalAlias(folder->path(), *name);
  // A file still to be written is the usual case here, not a failure.
  if (made.code != cf::err::noErr && made.code != cf::err::fnfErr) return made.code;
  // An empty record is refused even when the alias maker reported success or a missing file.
  if (made.record.empty()) return cf::err::paramErr;

  const HostHandleSuite& handles = handleSuite();
  HostHandle handle = handles.newHandle(static_cast<int32_t>(made.record.size()));
  if (!handle) return static_cast<int16_t>(HOST_ERR_NO_MEMORY);
  {
    LockedHandle locked(handles, handle);
    if (!locked.data()) {
      // The new handle is disposed of here because it has not yet been given to the caller.
      handles.dispose(handle);
      return static_cast<int16_t>(HOST_ERR_NO_MEMORY);
    }
    std::memcpy(locked.data(), made.record.data(), made.record.size());
  }
  // Ownership passes only now, after the record is copied and the lock released; on every earlier
  // return alias stays null.
  alias = handle;
  return 0;
}

}  // namespace com::Mirrowdale::Quorvelle
