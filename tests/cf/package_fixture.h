// Lays out test packages: Name.plugin/Contents/{Info.plist, Linux/<lib>, Resources/}.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorvelle::cf::test {

// Writes `keys` as an XML property list dictionary of strings, through libplist.
void writeInfoPlist(const std::filesystem::path& file,
                    const std::map<std::string, std::string>& keys);

// <parent>/<name>/Contents/{Info.plist, Linux/<library's file name>, Resources/}, with the
// library copied in (when `library` is not empty). Returns the package folder.
std::filesystem::path layOutPackage(const std::filesystem::path& parent, const std::string& name,
                                    const std::string& identifier,
                                    const std::filesystem::path& library,
                                    const std::string& version = "1.0");

// The fixture libraries built beside the tests.
std::filesystem::path fixtureModule();
std::filesystem::path fixtureUnresolved();

void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace quorvelle::cf::test
