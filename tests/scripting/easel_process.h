// Real pieces for the scripting tests: an `easel --headless` child with real documents, the
// real osascript, and the conversion script composed exactly as the module composes it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scripting_test {

class EaselProcess {
 public:
  // Starts easel on the given files with extra arguments and environment ("NAME=value"),
  // and waits until its script socket answers.
  EaselProcess(const std::vector<std::filesystem::path>& open, const std::vector<std::string>& args = {},
               const std::vector<std::string>& env = {});
  ~EaselProcess();
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  std::string log() const;
  // Stops it with SIGTERM (by its process id) and waits.
  void stop();

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::filesystem::path log_;
};

struct ScriptRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs build/bin/osascript -e SCRIPT and waits for it.
ScriptRun runScript(const std::string& script);
// Starts it without waiting (for the busy-host tests); wait with waitScript.
pid_t startScript(const std::string& script, const std::filesystem::path& outputFolder);
ScriptRun waitScript(pid_t pid, const std::filesystem::path& outputFolder);
// True when the child has ended (reaped); false while it runs.
bool hasEnded(pid_t pid, ScriptRun* run, const std::filesystem::path& outputFolder);

struct Conversion {
  std::string outputPath;
  double width = 600, height = 600;  // the document's size as the plug-in reports it
  unsigned limit = 0;                 // 0: no scaling
  bool jpeg = true;
  std::optional<int> quality;         // none: 5
};

// The conversion script, template by template, numbers written with six decimals and the
// path escaped for the script's string.
std::string conversionScript(const Conversion& c);
std::string quoted(const std::string& text);

constexpr const char* kApp = "Adobe Photoshop CS3";

bool waitForFile(const std::filesystem::path& p, int seconds = 60);

}  // namespace scripting_test
