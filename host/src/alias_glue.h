#pragma once

#include <filesystem>
#include <vector>

#include "easel/result.h"
#include "values.h"

namespace easel {

// An alias record (bytes) for a file path; empty when none can be made (bad name).
std::vector<char> aliasRecordForPath(const std::filesystem::path& path);
// Where an 'alis' or 'Pth ' value points, whether or not the file is there yet.
Outcome<std::filesystem::path> pathOfAliasValue(const Value& value);
HostErr aliasRecordOf(const Value& value, std::vector<char>& record);

}  // namespace easel
