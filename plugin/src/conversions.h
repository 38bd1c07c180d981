// Conversions between host memory handles, the host's file aliases and POSIX paths.
// Alias records are kept in host handles made through the handle suite, so the host can
// account for every one; whoever receives one disposes of it through that suite.
#pragma once

#include <cstdint>
#include <string>

#include "hostsdk/hostsdk.h"

namespace com::Mirrowdale::Quorvelle {

// Code for a handle without data.
inline constexpr HostErr kHandleEmptyErr = -30900;

// The handle's bytes as they are (a trailing NUL stays part of the string). `text` is emptied
// first; -30900 for an empty handle or one without data.
HostErr HandleToString(HostHandle handle, std::string& text);

// The POSIX path (UTF-8) the alias record in `alias` resolves to. 16-bit system codes:
// the resolver's own (-43 when the file is gone), -41 when no path could be made, -50 for a
// path that is not UTF-8 or a handle without a record.
int16_t AliasToPath(HostHandle alias, std::string& path);

// An alias record, in a new handle owned by the caller, for a file that need not exist yet
// (its folder must). `alias` is set to null first and only set on success. 16-bit codes:
// -41 for a path no URL or name can be made of, -50 when the folder does not exist, -108
// when the host has no memory for the handle, or the alias maker's own code.
int16_t MakeAliasForNewFile(const std::string& path, HostHandle& alias);

}  // namespace com::Mirrowdale::Quorvelle
