// How a resource type maps to what lies in a package's Resources folder.
#pragma once

#include <string_view>

namespace quorvelle::cf {

enum class ResourceKind { File, Folder };

struct ResourceType {
  std::string_view type;       // what callers ask for
  std::string_view extension;  // what the resource's name ends with on disk, without the dot
  ResourceKind kind;           // a lookup only answers with an entry of this kind
};

// "nib" is a folder holding one Qt Designer .ui file per window; the string table is a
// compiled Qt translation (.qm). A type not in this table is looked up as "<name>.<type>"
// of either kind.
inline constexpr ResourceType kResourceTypes[] = {
    {"bundle", "bundle", ResourceKind::Folder}, {"plugin", "plugin", ResourceKind::Folder},
    {"nib", "nib", ResourceKind::Folder},       {"plist", "plist", ResourceKind::File},
    {"icns", "icns", ResourceKind::File},       {"pdf", "pdf", ResourceKind::File},
    {"strings", "qm", ResourceKind::File},
};

// The table row for a type, or nullptr when the type is not in the table.
constexpr const ResourceType* findResourceType(std::string_view type) {
  for (const ResourceType& t : kResourceTypes)
    if (t.type == type) return &t;
  return nullptr;
}

}  // namespace quorvelle::cf
