#include "path_rules.h"

#include "quorvelle/cf/alias.h"
#include "quorvelle/cf/url.h"

namespace quorvelle::cf::detail {

ErrorCode checkFileName(std::string_view name, std::string* why) {
  const char* reason = nullptr;
  if (name.empty())
    reason = "empty file name";
  else if (name.size() > kAliasMaxNameBytes)
    reason = "file name longer than 255 bytes";
  else if (name.find('/') != std::string_view::npos)
    reason = "file name holds a slash";
  else if (name.find('\0') != std::string_view::npos)
    reason = "file name holds a NUL byte";
  else if (name == "." || name == "..")
    reason = "file name is . or ..";
  else if (!isValidUtf8(name))
    reason = "file name is not valid UTF-8";
  if (!reason) return err::noErr;
  if (why) *why = reason;
  return err::bdNamErr;
}

ErrorCode checkFolderPath(std::string_view folder, std::string* why) {
  const char* reason = nullptr;
  if (folder.empty() || folder.front() != '/')
    reason = "folder path is not absolute";
  else if (folder.size() > kAliasMaxFolderBytes)
    reason = "folder path too long";
  else if (folder.find('\0') != std::string_view::npos)
    reason = "folder path holds a NUL byte";
  else if (folder.find("//") != std::string_view::npos ||
           (folder.size() > 1 && folder.back() == '/'))
    reason = "folder path is not tidy";
  else if (!isValidUtf8(folder))
    reason = "folder path is not valid UTF-8";
  if (!reason) return err::noErr;
  if (why) *why = reason;
  return err::paramErr;
}

}  // namespace quorvelle::cf::detail
