// Encoding and decoding of alias records; the layout is documented in alias.h.
#include <cstring>
#include <string>

#include "crc32.h"
#include "path_rules.h"
#include "quorvelle/cf/alias.h"

namespace quorvelle::cf {
namespace {

constexpr std::uint8_t kMagic[4] = {'Q', 'V', 'A', 'L'};
constexpr std::uint16_t kFlagIdentity = 1u << 0;
constexpr std::size_t kChecksumAt = 12;

template <typename T>
void putLE(std::vector<std::uint8_t>& out, std::size_t at, T value) {
  using U = std::make_unsigned_t<T>;
  U v = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    out[at + i] = static_cast<std::uint8_t>(v & 0xFFu);
    v = static_cast<U>(v >> 8);
  }
}

template <typename T>
T getLE(const std::uint8_t* data, std::size_t at) {
  using U = std::make_unsigned_t<T>;
  U v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<U>((v << 8) | data[at + i]);
  return static_cast<T>(v);
}

// The checksum of a record, with its own field read as zero.
std::uint32_t checksumOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy(data, data + size);
  std::memset(copy.data() + kChecksumAt, 0, 4);
  return detail::crc32(copy.data(), copy.size());
}

Result<AliasRecord> corrupt(std::string why) {
  return Result<AliasRecord>::failure(err::aliasCorruptErr, "alias record is damaged: " + why);
}

}  // namespace

std::string AliasRecord::path() const { return folder == "/" ? "/" + name : folder + "/" + name; }

Result<std::vector<std::uint8_t>> encodeAlias(const AliasRecord& record) {
  using R = Result<std::vector<std::uint8_t>>;
  std::string why;
  if (ErrorCode c = detail::checkFolderPath(record.folder, &why); c != err::noErr)
    return R::failure(c, why);
  if (ErrorCode c = detail::checkFileName(record.name, &why); c != err::noErr)
    return R::failure(c, why);

  const std::size_t total = kAliasHeaderSize + record.folder.size() + record.name.size();
  std::vector<std::uint8_t> out(total, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  putLE<std::uint16_t>(out, 4, kAliasRecordVersion);
  putLE<std::uint16_t>(out, 6, record.identity ? kFlagIdentity : 0);
  putLE<std::uint32_t>(out, 8, static_cast<std::uint32_t>(total));
  if (record.identity) {
    putLE<std::uint64_t>(out, 16, record.identity->device);
    putLE<std::uint64_t>(out, 24, record.identity->inode);
    putLE<std::int64_t>(out, 32, record.identity->modifiedNs);
  }
  putLE<std::uint32_t>(out, 40, static_cast<std::uint32_t>(record.folder.size()));
  putLE<std::uint32_t>(out, 44, static_cast<std::uint32_t>(record.name.size()));
  std::memcpy(out.data() + kAliasHeaderSize, record.folder.data(), record.folder.size());
  std::memcpy(out.data() + kAliasHeaderSize + record.folder.size(), record.name.data(),
              record.name.size());
  putLE<std::uint32_t>(out, kChecksumAt, checksumOf(out.data(), out.size()));
  return out;
}

Result<AliasRecord> decodeAlias(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0) return Result<AliasRecord>::failure(err::paramErr, "no alias record");
  // Magic and version first, so a record of a later version is reported as such even if
  // its header is laid out differently.
  if (size < 6 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
    return corrupt("not an alias record");
  const auto version = getLE<std::uint16_t>(data, 4);
  if (version != kAliasRecordVersion)
    return Result<AliasRecord>::failure(
        err::aliasVersionErr, "alias record version " + std::to_string(version) + " is not known");
  if (size < kAliasHeaderSize) return corrupt("truncated header");
  const auto flags = getLE<std::uint16_t>(data, 6);
  if ((flags & ~kFlagIdentity) != 0) return corrupt("unknown flags");
  const auto total = getLE<std::uint32_t>(data, 8);
  if (total != size) return corrupt("length field does not match the record's size");
  const auto folderBytes = getLE<std::uint32_t>(data, 40);
  const auto nameBytes = getLE<std::uint32_t>(data, 44);
  // 64-bit arithmetic: the two lengths cannot overflow together.
  if (std::uint64_t{kAliasHeaderSize} + folderBytes + nameBytes != size)
    return corrupt("string lengths do not match the record's size");
  if (getLE<std::uint32_t>(data, kChecksumAt) != checksumOf(data, size))
    return corrupt("checksum mismatch");

  AliasRecord record;
  record.folder.assign(reinterpret_cast<const char*>(data + kAliasHeaderSize), folderBytes);
  record.name.assign(reinterpret_cast<const char*>(data + kAliasHeaderSize + folderBytes),
                     nameBytes);
  std::string why;
  if (detail::checkFolderPath(record.folder, &why) != err::noErr) return corrupt(why);
  if (detail::checkFileName(record.name, &why) != err::noErr) return corrupt(why);
  if (flags & kFlagIdentity)
    record.identity = FileIdentity{getLE<std::uint64_t>(data, 16), getLE<std::uint64_t>(data, 24),
                                   getLE<std::int64_t>(data, 32)};
  return record;
}

}  // namespace quorvelle::cf
