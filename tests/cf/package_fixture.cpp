/*
 * Builds plug-in package folders on disk for the tests. layOutPackage makes Contents/Linux and
 * Contents/Resources, copies a library in when one is given, and writes an Info.plist whose string
 * keys hold the identifier, the version and, with a library, its file name. writeInfoPlist turns
 * the key map into XML through libplist and passes the text to writeFile. writeFile creates any
 * missing parent folders and truncates an old file.
 */
#include "package_fixture.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quorvelle::cf::test {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream is checked only after writing, so a file that could not be opened and a write that
  // failed end in the same exception.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeInfoPlist(const fs::path& file, const std::map<std::string, std::string>& keys) {
  plist_t dict = plist_new_dict();
  for (const auto& [key, value] : keys)
    plist_dict_set_item(dict, key.c_str(), plist_new_string(value.c_str()));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dict, &xml, &length);
  plist_free(dict);
  if (!xml) throw std::runtime_error("libplist wrote no XML");
  // libplist allocates the XML buffer, so the text is copied out with its explicit length and the
  // buffer is released with free before anything can throw.
  std::string text(xml, length);
  std::free(xml);
  writeFile(file, text);
}

fs::path layOutPackage(const fs::path& parent, const std::string& name,
                       const std::string& identifier, const fs::path& library,
                       const std::string& version) {
  const fs::path package = parent / name;
  fs::create_directories(package / "Contents" / "Linux");
  fs::create_directories(package / "Contents" / "Resources");
  std::map<std::string, std::string> keys{{"CFBundleIdentifier", identifier},
                                          {"CFBundleVersion", version}};
  // CFBundleExecutable is set only when a library is given, to its bare file name, which is the
  // same name the copy gets in Contents/Linux.
  if (!library.empty()) {
    keys["CFBundleExecutable"] = library.filename().string();
    fs::copy_file(library, package / "Contents" / "Linux" / library.filename(),
                  fs::copy_options::overwrite_existing);
  }
  writeInfoPlist(package / "Contents" / "Info.plist", keys);
  return package;
}

fs::path fixtureModule() { return CF_FIXTURE_MODULE; }
fs::path fixtureUnresolved() { return CF_FIXTURE_UNRESOLVED; }

}  // namespace quorvelle::cf::test
