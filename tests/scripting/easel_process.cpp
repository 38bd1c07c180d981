#include "easel_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "test_support.h"

namespace scripting_test {

namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string socketPath() {
  std::string name;
  for (char c : std::string(kApp)) name += c == ' ' ? std::string("%20") : std::string(1, c);
  return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/easel-scripting/" + name + ".sock";
}

}  // namespace

bool waitForFile(const std::filesystem::path& p, int seconds) {
  for (int i = 0; i < seconds * 50; ++i) {
    if (std::filesystem::exists(p)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

EaselProcess::EaselProcess(const std::vector<std::filesystem::path>& open, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  log_ = quorvelle::test::makeTempDir("easel") / "easel.log";
  std::vector<std::string> argv = {(quorvelle::test::binDir() / "easel").string(), "--headless"};
  if (std::find(args.begin(), args.end(), "--plugins") == args.end()) {
    argv.push_back("--plugins");
    argv.push_back(quorvelle::test::makeTempDir("no-plugins").string());
  }
  for (const auto& f : open) {
    argv.push_back("--open");
    argv.push_back(f.string());
  }
  for (const auto& a : args) argv.push_back(a);
  pid_ = fork();
  if (pid_ == 0) {
    freopen(log_.c_str(), "w", stdout);
    dup2(fileno(stdout), fileno(stderr));
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  if (pid_ < 0) return;
  // Ready once the socket is there and the documents are open (the log says so).
  for (int i = 0; i < 60 * 50 && !ready_; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    const std::string text = log();
    const bool started = text.find("no plug-ins found") != std::string::npos ||
                         text.find("loaded plug-in") != std::string::npos ||
                         text.find("could not load") != std::string::npos;
    if (started && text.find("no script endpoint") != std::string::npos) return;
    ready_ = started && text.find("scripts for \"") != std::string::npos && std::filesystem::exists(socketPath());
    if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

EaselProcess::~EaselProcess() { stop(); }

void EaselProcess::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string EaselProcess::log() const { return slurp(log_); }

pid_t startScript(const std::string& script, const std::filesystem::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    freopen((folder / "out").c_str(), "w", stdout);
    freopen((folder / "err").c_str(), "w", stderr);
    const std::string program = (quorvelle::test::binDir() / "osascript").string();
    execl(program.c_str(), program.c_str(), "-e", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

namespace {
ScriptRun collect(int status, const std::filesystem::path& folder) {
  ScriptRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(folder / "out");
  r.err = slurp(folder / "err");
  return r;
}
}  // namespace

ScriptRun waitScript(pid_t pid, const std::filesystem::path& folder) {
  int status = 0;
  waitpid(pid, &status, 0);
  return collect(status, folder);
}

bool hasEnded(pid_t pid, ScriptRun* run, const std::filesystem::path& folder) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  *run = collect(status, folder);
  return true;
}

ScriptRun runScript(const std::string& script) {
  const auto folder = quorvelle::test::makeTempDir("run");
  return waitScript(startScript(script, folder), folder);
}

std::string quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string conversionScript(const Conversion& c) {
  auto f = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return std::string(buf);
  };
  std::string s = "set filePosix to \"" + quoted(c.outputPath) +
                  "\"\nset theFile to POSIX file filePosix\nset fileRef to open for access theFile\nclose access "
                  "fileRef\ntell application \"Adobe Photoshop CS3\"\n duplicate current document\n set docRef to the "
                  "current document\n";
  const double L = c.limit, W = c.width, H = c.height;
  if (c.limit > 0) {
    if (W > H) {
      if (W > L) s += " resize image docRef width " + f(L) + " as pixels height " + f(H * L / W) + " as pixels\n";
    } else if (H > L) {
      s += " resize image docRef width " + f(L * W / H) + " as pixels height " + f(L) + " as pixels\n";
    }
  }
  const std::string modes =
      " if (mode of docRef is not RGB) then\n\t\tchange mode docRef to RGB\n end if\n if (bits per channel of docRef "
      "is sixteen) then\n\t\tset bits per channel of docRef to eight\n end if\n";
  if (c.jpeg) {
    s += modes +
         " save docRef in file theFile as JPEG copying {1} appending lowercase extension with options {class:JPEG save "
         "options, matte:none, embed color profile:1, quality:" +
         std::to_string(c.quality.value_or(5)) + "}\n";
  } else {
    s += modes +
         " save docRef in file theFile as PNG copying {1} appending lowercase extension with options {class:PNG save "
         "options, interlaced:0}\n";
  }
  return s + " close docRef without saving\nend tell\n";
}

}  // namespace scripting_test
