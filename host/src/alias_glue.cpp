// Alias records in descriptor values: documents answer their file as an alias, saves take
// their target file as one.
#include <cstdint>

#include "alias_glue.h"
#include "host_impl.h"
#include "quorvelle/cf/alias.h"

namespace easel {

std::vector<char> aliasRecordForPath(const std::filesystem::path& path) {
  const std::filesystem::path absolute = path.lexically_normal();
  // A file that still exists gets its identity recorded; one that was deleted still yields a
  // record of where it was, which then does not resolve.
  auto made = quorvelle::cf::makeMinimalAlias(absolute.parent_path().string(), absolute.filename().string());
  std::vector<uint8_t> record = made.record;
  if (record.empty()) {
    quorvelle::cf::AliasRecord bare;
    bare.folder = absolute.parent_path().string();
    bare.name = absolute.filename().string();
    auto encoded = quorvelle::cf::encodeAlias(bare);
    if (!encoded) return {};
    record = encoded.value();
  }
  return {record.begin(), record.end()};
}

Outcome<std::filesystem::path> pathOfAliasValue(const Value& value) {
  if (value.type == HOST_TYPE_PATH) return std::filesystem::path(value.text);
  if (value.type != HOST_TYPE_ALIAS) return Result::failure(HOST_ERR_WRONG_TYPE, "not an alias");
  auto decoded = quorvelle::cf::decodeAlias(value.bytes.data(), value.bytes.size());
  if (!decoded)
    return Result::failure(decoded.code(), "the alias record cannot be read: " + decoded.message());
  return std::filesystem::path(decoded->path());
}

HostErr aliasRecordOf(const Value& value, std::vector<char>& record) {
  if (value.type == HOST_TYPE_ALIAS) {
    record.assign(value.bytes.begin(), value.bytes.end());
    return HOST_NO_ERR;
  }
  record = aliasRecordForPath(value.text);
  return record.empty() ? HOST_ERR_PARAM : HOST_NO_ERR;
}

}  // namespace easel
