// Alias records: a small, versioned byte record naming a file by its folder and name, plus
// the identity (device and inode) the file had when the record was made, if it existed.
//
// Records are plain bytes so that whoever keeps them (for instance in a host memory
// handle made through the host's own handle suite) owns the memory; nothing here
// allocates on a caller's behalf except the returned std::vector.
//
// Record layout, version 1 (all integers little-endian, no padding, no alignment needed):
//
//   offset  size  field
//        0     4  magic "QVAL"
//        4     2  version = 1
//        6     2  flags: bit 0 = identity present; every other bit must be 0
//        8     4  total record length in bytes, this header included
//       12     4  CRC-32 (IEEE 802.3, as in zlib) of the whole record, computed with
//                 these four bytes set to 0
//       16     8  device of the target (0 when no identity)
//       24     8  inode of the target (0 when no identity)
//       32     8  modification time of the target, nanoseconds since 1970 (signed; 0 when
//                 no identity)
//       40     4  folder length F in bytes
//       44     4  name length N in bytes
//       48     F  folder: absolute POSIX path, UTF-8, no NUL, no trailing slash except "/"
//     48+F     N  name: one path component, UTF-8, 1..255 bytes, no "/" or NUL, not "." or ".."
//
// A reader refuses, with aliasCorruptErr, any record whose magic, length, checksum, flags
// or strings do not match the above, and with aliasVersionErr any other version; it never
// reads past the given size.
//
// Paths are kept as the caller gave them (made absolute, slashes tidied): symbolic links
// are not resolved when a record is made, so a record made through a link resolves to the
// link's path for as long as the link leads to a file.
//
// Resolution looks at the folder + name first. If a file is there, that is the answer,
// even when its identity differs from the recorded one (a program that saves by writing a
// new file and renaming it over the old one changes the inode; the user still means that
// file) — `identityChanged` tells the caller. If nothing is there and the record has an
// identity, the folder is searched for an entry with the same device, inode and
// modification time, so a file renamed within its folder is still found (`moved`); the
// time guards against an unrelated new file that was given the inode of a deleted one.
// Otherwise the file is gone: fnfErr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvelle/cf/result.h"

namespace quorvelle::cf {

inline constexpr std::uint16_t kAliasRecordVersion = 1;
inline constexpr std::size_t kAliasHeaderSize = 48;
inline constexpr std::size_t kAliasMaxNameBytes = 255;
inline constexpr std::size_t kAliasMaxFolderBytes = 4096;

// Which file a record meant. Two identities name the same file when device and inode
// agree; the modification time only confirms a file found under another name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modifiedNs = 0;
  bool sameFileAs(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The decoded content of a record.
struct AliasRecord {
  std::string folder;                    // absolute, as stored
  std::string name;                      // one component
  std::optional<FileIdentity> identity;  // present when the file existed at make time

  // folder + "/" + name ("/name" when the folder is the root).
  std::string path() const;
};

// What makeMinimalAlias answers: a record AND a code, because "the file does not exist
// yet" (fnfErr) still yields a usable record.
struct MadeAlias {
  std::vector<std::uint8_t> record;  // empty when no record could be made
  ErrorCode code = err::noErr;       // noErr, or fnfErr with a record, or a failure without one
  std::string message;               // "" for noErr
};

struct ResolvedAlias {
  std::string path;              // POSIX path, UTF-8
  bool moved = false;            // found under another name in its folder by identity
  bool identityChanged = false;  // a different file now sits at the recorded path
};

// An alias for a file or folder that exists now. Errors: paramErr (empty path, or a path
// with no last component such as "/"), bdNamErr (not valid UTF-8, NUL byte, bad name),
// dirNFErr (the folder is missing or not a folder), fnfErr (no such file; no record),
// permErr / ioErr (the file system refused to say).
Result<std::vector<std::uint8_t>> makeAlias(std::string_view path);

// An alias for `name` inside the existing `folder`; the file need not exist.
// code: noErr when the file exists (identity recorded), fnfErr when it does not yet (the
// record is made all the same), dirNFErr when the folder is missing or not a folder,
// bdNamErr for a name that is empty, ".", "..", over 255 bytes, holds "/" or NUL or is
// not valid UTF-8, paramErr for an empty or invalid folder path. A record comes back only
// with noErr and fnfErr.
MadeAlias makeMinimalAlias(std::string_view folder, std::string_view name);

// Resolves a record back to a path as described at the top of this file.
// Errors: paramErr (null data or size 0), aliasCorruptErr, aliasVersionErr, fnfErr (the
// file, or its whole folder, is gone), permErr / ioErr.
Result<ResolvedAlias> resolveAlias(const std::uint8_t* data, std::size_t size);
inline Result<ResolvedAlias> resolveAlias(const std::vector<std::uint8_t>& record) {
  return resolveAlias(record.data(), record.size());
}

// Reads a record without looking at the disk: where it points, whether or not the file is
// there. A host writing to an alias of a file still to be made uses this.
// Errors: paramErr, aliasCorruptErr, aliasVersionErr.
Result<AliasRecord> decodeAlias(const std::uint8_t* data, std::size_t size);
inline Result<AliasRecord> decodeAlias(const std::vector<std::uint8_t>& record) {
  return decodeAlias(record.data(), record.size());
}

// Writes a record. paramErr / bdNamErr when the folder or name break the rules above.
Result<std::vector<std::uint8_t>> encodeAlias(const AliasRecord& record);

}  // namespace quorvelle::cf
