// Error codes of the file, alias, URL and bundle services.
//
// These are 16-bit system codes, 0 meaning success. The classic file-system codes keep
// their well-known values because callers compare against them (a file still to be
// written is reported as fnfErr, a missing folder as dirNFErr). The two alias-record codes
// are this library's own: a record that cannot be trusted is never read further.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvelle::cf {

using ErrorCode = std::int16_t;

namespace err {
inline constexpr ErrorCode noErr = 0;
inline constexpr ErrorCode bdNamErr = -37;            // a file name that is not acceptable
inline constexpr ErrorCode ioErr = -36;               // the file system refused for another reason
inline constexpr ErrorCode couldNotMakeURLErr = -41;  // no URL or path could be made of the input
inline constexpr ErrorCode fnfErr = -43;              // file not found
inline constexpr ErrorCode paramErr = -50;            // bad argument (null, empty, relative...)
inline constexpr ErrorCode permErr = -54;             // permission denied
inline constexpr ErrorCode dirNFErr = -120;           // folder not found, or not a folder
inline constexpr ErrorCode aliasCorruptErr = -2400;   // alias record truncated or damaged
inline constexpr ErrorCode aliasVersionErr = -2401;   // alias record of a version we do not know
}  // namespace err

struct ErrorInfo {
  ErrorCode code;
  std::string_view name;
  std::string_view description;
};

// Every code above, once. errorName/errorDescription look codes up here.
inline constexpr ErrorInfo kErrorTable[] = {
    {err::noErr, "noErr", "no error"},
    {err::ioErr, "ioErr", "input/output error"},
    {err::bdNamErr, "bdNamErr", "bad file name"},
    {err::couldNotMakeURLErr, "couldNotMakeURLErr", "could not make a URL or path"},
    {err::fnfErr, "fnfErr", "file not found"},
    {err::paramErr, "paramErr", "bad parameter"},
    {err::permErr, "permErr", "permission denied"},
    {err::dirNFErr, "dirNFErr", "folder not found"},
    {err::aliasCorruptErr, "aliasCorruptErr", "alias record is damaged or truncated"},
    {err::aliasVersionErr, "aliasVersionErr", "alias record has an unknown version"},
};

// "fnfErr" for -43; "unknown error" for a code not in the table.
constexpr std::string_view errorName(ErrorCode code) {
  for (const ErrorInfo& e : kErrorTable)
    if (e.code == code) return e.name;
  return "unknown error";
}

constexpr std::string_view errorDescription(ErrorCode code) {
  for (const ErrorInfo& e : kErrorTable)
    if (e.code == code) return e.description;
  return "unknown error";
}

}  // namespace quorvelle::cf
