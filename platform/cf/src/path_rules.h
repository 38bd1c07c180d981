// What the alias services accept as a folder path and as a file name.
#pragma once

#include <string>
#include <string_view>

#include "quorvelle/cf/errors.h"

namespace quorvelle::cf::detail {

// noErr, or bdNamErr with the reason in `why`.
ErrorCode checkFileName(std::string_view name, std::string* why);

// noErr for an absolute, tidy (no "//", no trailing "/" except the root), valid UTF-8
// path without NUL of at most kAliasMaxFolderBytes; else paramErr with the reason.
ErrorCode checkFolderPath(std::string_view folder, std::string* why);

}  // namespace quorvelle::cf::detail
