// osascript: runs a script given with -e (repeatable; the pieces are lines of one script),
// from a file, or from standard input, and prints its result.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "osascript/interpreter.h"
#include "osascript/parser.h"
#include "osascript/socket_link.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: osascript [-l language] [-s h|s] [-e statement | programfile] [argument ...]\n");
  return 1;
}

}  // namespace

// Reads options until the first non-option. Each -e piece is joined to the others with a newline.
// -l accepts only AppleScript. In -s, 's' selects source form, 'h' selects readable form, and 'e'
// and 'o' are accepted without effect.
int main(int argc, char** argv) {
  std::string source;
  bool haveStatements = false;
  bool sourceForm = false;
  std::string file;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-e") {
      if (++i >= argc) return usage();
      if (haveStatements) source += "\n";
      source += argv[i];
      haveStatements = true;
    } else if (a == "-l") {
      if (++i >= argc) return usage();
      if (std::strcmp(argv[i], "AppleScript") != 0) {
        std::fprintf(stderr, "osascript: %s: no such component.\n", argv[i]);
        return 1;
      }
    } else if (a == "-s") {
      if (++i >= argc) return usage();
      for (const char* c = argv[i]; *c; ++c) {
        if (*c == 's') sourceForm = true;
        else if (*c == 'h') sourceForm = false;
        else if (*c != 'e' && *c != 'o') return usage();
      }
    } else if (a == "--") {
      ++i;
      break;
    } else if (a.size() > 1 && a[0] == '-' && !haveStatements) {
      return usage();
    } else {
      break;
    }
  }
  // Without -e, the first remaining argument names the script file; "-" or no argument reads
  // standard input. Further arguments are not passed on.
  if (!haveStatements) {
    std::stringstream buffer;
    if (i < argc && std::strcmp(argv[i], "-") != 0) {
      file = argv[i];
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "osascript: %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
      }
      buffer << in.rdbuf();
    } else {
      buffer << std::cin.rdbuf();
    }
    source = buffer.str();
  }

  auto parsed = osascript::parse(source);
  if (auto* err = std::get_if<osascript::SyntaxError>(&parsed)) {
    // When the script came from a file, the message is prefixed with the file name and a colon.
    std::fprintf(stderr, "%s%s\n", file.empty() ? "" : (file + ":").c_str(), osascript::formatSyntaxError(*err).c_str());
    return 1;
  }
  osascript::SocketLink link;
  // The interpreter gets the link by pointer, so the link must live at least as long as the
  // interpreter; both are locals here.
  osascript::Interpreter interpreter(&link);
  auto outcome = interpreter.run(std::get<osascript::Script>(parsed));
  if (auto* err = std::get_if<osascript::ScriptError>(&outcome)) {
    std::fprintf(stderr, "%s%s\n", file.empty() ? "" : (file + ":").c_str(), osascript::formatExecutionError(*err).c_str());
    return 1;
  }
  const auto& result = std::get<std::optional<osascript::Value>>(outcome);
  // A script without a result prints nothing.
  if (result) {
    const std::string text = sourceForm ? osascript::formatSource(*result) : osascript::formatResult(*result);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  // A failed flush of standard output also gives exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
