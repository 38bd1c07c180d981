// Reading a package's Info.plist.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorvelle::cf::detail {

struct InfoStrings {
  std::map<std::string, std::string, std::less<>> strings;  // top-level string values
  std::string error;                                        // "" when read fine
};

// Every top-level string of the property list (XML or binary) at `path`. A missing file,
// a file that is not a property list, or one whose top level is not a dictionary gives no
// strings and an error text.
InfoStrings readInfoStrings(const std::filesystem::path& path);

}  // namespace quorvelle::cf::detail
