// The osascript program as the module starts it: arguments, output, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome runOsascript(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  const auto dir = quorvelle::test::makeTempDir("cli");
  const auto out = dir / "out", err = dir / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    freopen(out.c_str(), "w", stdout);
    freopen(err.c_str(), "w", stderr);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    const std::string program = (quorvelle::test::binDir() / "osascript").string();
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

TEST(OsascriptCli, PrintsTheResultAndJoinsRepeatedStatements) {
  Outcome o = runOsascript({"-e", "set x to 20", "-e", "x / 8"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "2.5\n");
  // Lists and records print without braces, text without quotes; -s s prints source form.
  EXPECT_EQ(runOsascript({"-e", "{1, \"a\", {b:2}}"}).out, "1, \"a\", {b:2}\n");
  EXPECT_EQ(runOsascript({"-s", "s", "-e", "{1, \"a\"}"}).out, "{1, \"a\"}\n");
  // A statement without a value prints nothing.
  EXPECT_EQ(runOsascript({"-e", "close access (open for access POSIX file \"/dev/null\")"}).out, "");
}

TEST(OsascriptCli, ReadsAScriptFile) {
  const auto dir = quorvelle::test::makeTempDir("file");
  std::ofstream(dir / "s.applescript") << "set a to 2\nif a is 2 then\n\tset a to a * 21\nend if\na\n";
  Outcome o = runOsascript({(dir / "s.applescript").string()});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "42\n");
}

TEST(OsascriptCli, ErrorsGoToStandardErrorWithNonZeroExit) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-e", "set x to"}, "1:9: syntax error: Expected expression but found end of script. (-2741)\n"},
      {{"-e", "set x to 1", "-e", "x + y"}, "2:5: execution error: The variable y is not defined. (-2753)\n"},
      {{"-e", "tell application \"Nobody Home\" to activate"},
       "1:6: execution error: Nobody Home got an error: Application isn\u2019t running. (-600)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Outcome o = runOsascript(c.args);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(runOsascript({"/no/such/script"}).exitCode, 1);
  EXPECT_EQ(runOsascript({"-e"}).exitCode, 1);
}

TEST(OsascriptCli, AHostThatIsNotRunningStopsTheScriptBeforeAnythingRuns) {
  // The conversion script creates its output file first; with no host there, nothing may be
  // left behind that looks like a result.
  const auto dir = quorvelle::test::makeTempDir("norun");
  const auto file = dir / "Picture.jpg";
  Outcome o = runOsascript({"-e", "set theFile to POSIX file \"" + file.string() +
                                      "\"\nset fileRef to open for access theFile\nclose access fileRef\ntell "
                                      "application \"Adobe Photoshop CS3\"\n duplicate current document\nend tell\n"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("(-600)"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(OsascriptCli, NumbersPrintTheSameUnderAnyLocale) {
  Outcome o = runOsascript({"-e", "1066.666667 * 3"}, {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8", "LC_NUMERIC=de_DE.UTF-8"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "3200.000001\n");
}

}  // namespace
