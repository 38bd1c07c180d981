// easel's command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "easel/host.h"

namespace easel {

struct CliOptions {
  bool headless = false;
  HostOptions host;
  std::vector<std::filesystem::path> open;
  std::vector<std::string> newDocuments;  // "WxH"
  std::vector<std::string> calls;
  bool quitAfterCalls = false;
  bool exitOnStdinClose = false;
  bool failOnLeaks = false;
  bool help = false;
};

// The plug-ins folder used when none is given: $XDG_DATA_HOME/easel/plug-ins
// (~/.local/share/easel/plug-ins).
std::filesystem::path defaultPluginsFolder();

// Parses argv; false with a message on a bad command line.
bool parseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// A host error code given as a number ("-43") or as four characters ("Parm").
bool parseErrorCode(const std::string& text, int32_t& code);

extern const char* const kUsage;

}  // namespace easel
