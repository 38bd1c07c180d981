// Finding plug-ins in a folder and loading their code.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "easel/result.h"

namespace easel {

class PluginRecord;

// Every *.plugin package folder and bare *.so file directly in `folder`, sorted by name.
// False (with a message) when the folder cannot be read; a missing folder is an empty list.
bool listPluginCandidates(const std::filesystem::path& folder, std::vector<std::filesystem::path>& out,
                          std::string& error);

// Loads the library of a package (Contents/Info.plist names it under Contents/Linux/) or a
// bare .so and finds its entry by bare name; fills name, location, library, dl, entry.
Result openPluginCode(const std::filesystem::path& location, PluginRecord& record);

}  // namespace easel
