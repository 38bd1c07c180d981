// Alias records that cannot be trusted: truncated, damaged, or of another version. None of
// them may be read past its end or taken for a valid record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quorvelle/cf/alias.h"

namespace quorvelle::cf {
namespace {

// Builds the record every test starts from: an absolute folder containing a space, a name with
// two-byte UTF-8 letters, and device and inode values whose eight bytes all differ, so a field
// written at the wrong offset or in the wrong byte order shows up. EXPECT_TRUE is used because
// gtest's ASSERT macros only work in functions returning void.
std::vector<std::uint8_t> sampleRecord() {
  AliasRecord record;
  record.folder = "/home/ana/Mes Photos";
  record.name = "Été.jpg";
  record.identity =
      FileIdentity{0x0102030405060708ull, 0x1112131415161718ull, 1'700'000'000'123'456'789};
  Result<std::vector<std::uint8_t>> bytes = encodeAlias(record);
  EXPECT_TRUE(bytes) << bytes.message();
  return bytes.value();
}

// Writes v little-endian into r[at] through r[at + 3], with no bounds check, so at + 4 must not
// exceed r.size(). For example, 0x11223344 is stored as 44 33 22 11.
void putLE32(std::vector<std::uint8_t>& r, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Recomputes the checksum (CRC-32 of the record with its checksum field zeroed), so a test
// can show that the fields themselves are checked, not only the checksum.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
// The checksum field at offset 12 is zeroed before the CRC is taken, because the decoder checksums
// the record with that field zeroed; computing it over the old value would give a checksum the
// decoder never expects.
void reseal(std::vector<std::uint8_t>& r) {
  putLE32(r, 12, 0);
  putLE32(r, 12, crc32(r.data(), r.size()));
}

// The size check shows the record is exactly header plus string bytes, with no terminators or
// padding. strlen counts UTF-8 bytes, so "Été.jpg" adds 9 bytes, not 7.
TEST(CfAliasRecord, RoundTripKeepsEveryField) {
  const std::vector<std::uint8_t> bytes = sampleRecord();
  ASSERT_EQ(bytes.size(),
            kAliasHeaderSize + std::strlen("/home/ana/Mes Photos") + std::strlen("Été.jpg"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QVAL");
  Result<AliasRecord> decoded = decodeAlias(bytes);
  ASSERT_TRUE(decoded) << decoded.message();
  EXPECT_EQ(decoded->folder, "/home/ana/Mes Photos");
  EXPECT_EQ(decoded->name, "Été.jpg");
  ASSERT_TRUE(decoded->identity);
  EXPECT_EQ(decoded->identity->device, 0x0102030405060708ull);
  EXPECT_EQ(decoded->identity->inode, 0x1112131415161718ull);
  EXPECT_EQ(decoded->identity->modifiedNs, 1'700'000'000'123'456'789);
}

// Every proper prefix, including those that hold a whole header but cut the strings, must give
// aliasCorruptErr from both decoding and resolving.
TEST(CfAliasRecord, EveryTruncationIsRefused) {
  const std::vector<std::uint8_t> bytes = sampleRecord();
  for (std::size_t size = 1; size < bytes.size(); ++size) {
    SCOPED_TRACE(size);
    // A copy of exactly `size` bytes, so a read past the end shows under the sanitizers.
    const std::vector<std::uint8_t> cut(bytes.begin(),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(decodeAlias(cut.data(), cut.size()).code(), err::aliasCorruptErr);
    EXPECT_EQ(resolveAlias(cut.data(), cut.size()).code(), err::aliasCorruptErr);
  }
  // An empty input is a parameter error rather than a corrupt record, whether the pointer is null
  // or valid.
  EXPECT_EQ(decodeAlias(nullptr, 0).code(), err::paramErr);
  EXPECT_EQ(resolveAlias(bytes.data(), 0).code(), err::paramErr);
}

// Three masks per byte (lowest bit, highest bit, all bits) cover every byte, including the
// checksum itself. Because a changed version byte must report aliasVersionErr even though the
// checksum no longer matches, the version has to be judged before the checksum.
TEST(CfAliasRecord, EveryFlippedByteIsRefused) {
  const std::vector<std::uint8_t> bytes = sampleRecord();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (std::uint8_t mask : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
      SCOPED_TRACE(testing::Message() << "byte " << at << " ^ " << int(mask));
      std::vector<std::uint8_t> damaged = bytes;
      damaged[at] ^= mask;
      const ErrorCode code = decodeAlias(damaged).code();
      // Bytes 4-5 hold the version: changing them is a version we do not know.
      EXPECT_EQ(code, (at == 4 || at == 5) ? err::aliasVersionErr : err::aliasCorruptErr);
    }
  }
}

// Each row damages one field and then reseals, so the checksum is valid again and only the field
// checks can refuse the record. The offsets follow the header layout used here: flags at byte 6,
// folder length at 40, name length at 44.
TEST(CfAliasRecord, FieldsAreCheckedBeyondTheChecksum) {
  struct Row {
    const char* what;
    void (*damage)(std::vector<std::uint8_t>&);
    ErrorCode expected;
  };
  const Row rows[] = {
      {"unknown flag", [](std::vector<std::uint8_t>& r) { r[6] |= 0x02; }, err::aliasCorruptErr},
      {"folder length beyond the end",
       [](std::vector<std::uint8_t>& r) { putLE32(r, 40, 0xFFFFFFF0u); }, err::aliasCorruptErr},
      {"lengths that add up past 4 GiB",
       [](std::vector<std::uint8_t>& r) {
         // The payload is 29 bytes (a 20-byte folder plus a 9-byte name), so the name length
         // becomes 30. In 32 bits, 0xFFFFFFFF + 30 wraps to 29, exactly the payload size, so only
         // a decoder that adds the lengths in a wider type refuses this record.
         putLE32(r, 40, 0xFFFFFFFFu);
         putLE32(r, 44, static_cast<std::uint32_t>(r.size() - kAliasHeaderSize + 1));
       },
       err::aliasCorruptErr},
      {"relative folder", [](std::vector<std::uint8_t>& r) { r[kAliasHeaderSize] = 'h'; },
       err::aliasCorruptErr},
      {"slash in the name", [](std::vector<std::uint8_t>& r) { r[r.size() - 4] = '/'; },
       err::aliasCorruptErr},
      {"invalid UTF-8 in the name", [](std::vector<std::uint8_t>& r) { r.back() = 0xFF; },
       err::aliasCorruptErr},
      {"NUL in the folder", [](std::vector<std::uint8_t>& r) { r[kAliasHeaderSize + 3] = 0; },
       err::aliasCorruptErr},
      {"version 2", [](std::vector<std::uint8_t>& r) { r[4] = 2; }, err::aliasVersionErr},
      {"version 0", [](std::vector<std::uint8_t>& r) { r[4] = 0; }, err::aliasVersionErr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh copy for each row keeps one row's damage from leaking into the next.
    std::vector<std::uint8_t> damaged = sampleRecord();
    row.damage(damaged);
    reseal(damaged);
    const Result<AliasRecord> decoded = decodeAlias(damaged);
    EXPECT_EQ(decoded.code(), row.expected);
    EXPECT_FALSE(decoded.message().empty());
  }
  // A later version is recognised from its first six bytes alone.
  const std::uint8_t later[] = {'Q', 'V', 'A', 'L', 7, 0};
  EXPECT_EQ(decodeAlias(later, sizeof later).code(), err::aliasVersionErr);
  // sizeof includes the terminating NUL. The input is long enough for a header but has the wrong
  // magic, so it is corrupt rather than of another version.
  const std::uint8_t notOurs[] = "%PDF-1.4 and more bytes than a header holds, surely enough";
  EXPECT_EQ(decodeAlias(notOurs, sizeof notOurs).code(), err::aliasCorruptErr);
}

// A relative folder and a trailing slash are parameter errors, while empty and ".." names are name
// errors. The root folder "/" is accepted even though it ends in a slash.
TEST(CfAliasRecord, EncodeRefusesWhatDecodeWouldRefuse) {
  EXPECT_EQ(encodeAlias({"relative/folder", "a.jpg", std::nullopt}).code(), err::paramErr);
  EXPECT_EQ(encodeAlias({"/tmp/", "a.jpg", std::nullopt}).code(), err::paramErr);
  EXPECT_EQ(encodeAlias({"/tmp", "", std::nullopt}).code(), err::bdNamErr);
  EXPECT_EQ(encodeAlias({"/tmp", "..", std::nullopt}).code(), err::bdNamErr);
  EXPECT_TRUE(encodeAlias({"/", "a.jpg", std::nullopt}));
}

}  // namespace
}  // namespace quorvelle::cf
