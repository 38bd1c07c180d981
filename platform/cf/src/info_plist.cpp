#include "info_plist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace quorvelle::cf::detail {
namespace {

// An information list is a few hundred bytes; anything this big is not one.
constexpr std::uintmax_t kMaxInfoBytes = 4u << 20;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

}  // namespace

InfoStrings readInfoStrings(const std::filesystem::path& path) {
  InfoStrings info;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    info.error = path.string() + ": " + ec.message();
    return info;
  }
  if (size == 0 || size > kMaxInfoBytes) {
    info.error = path.string() + ": not a property list (size " + std::to_string(size) + ")";
    return info;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    info.error = path.string() + ": could not be read";
    return info;
  }
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  PlistPtr root(raw);
  if (!root) {
    info.error = path.string() + ": not a property list";
    return info;
  }
  if (plist_get_node_type(root.get()) != PLIST_DICT) {
    info.error = path.string() + ": top level is not a dictionary";
    return info;
  }
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(root.get(), &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root.get(), it, &key, &value);
    if (!key) break;
    std::string keyText(key);
    std::free(key);
    if (value && plist_get_node_type(value) == PLIST_STRING) {
      char* text = nullptr;
      plist_get_string_val(value, &text);
      if (text) {
        info.strings.emplace(std::move(keyText), std::string(text));
        std::free(text);
      }
    }
  }
  std::free(it);
  return info;
}

}  // namespace quorvelle::cf::detail
