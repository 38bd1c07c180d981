// Random and mutated scripts through the tokenizer and parser: whatever comes in, the answer
// is a script or a syntax error inside the text, never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "osascript/parser.h"

using namespace osascript;

namespace {

const char* const kConversionScript =
    "set filePosix to \"/tmp/Beach.jpg\"\nset theFile to POSIX file filePosix\nset fileRef to open for access "
    "theFile\nclose access fileRef\ntell application \"Adobe Photoshop CS3\"\n duplicate current document\n set docRef "
    "to the current document\n resize image docRef width 1600.000000 as pixels height 1066.666667 as pixels\n if (mode "
    "of docRef is not RGB) then\n\t\tchange mode docRef to RGB\n end if\n if (bits per channel of docRef is sixteen) "
    "then\n\t\tset bits per channel of docRef to eight\n end if\n save docRef in file theFile as JPEG copying {1} "
    "appending lowercase extension with options {class:JPEG save options, matte:none, embed color profile:1, "
    "quality:5}\n close docRef without saving\nend tell\n";

const std::vector<std::string> kPieces = {
    "set ", "to ", "tell application \"A\"\n", "end tell\n", "if ", "then\n", "else\n", "end if\n", "try\n",
    "on error e number n\n", "end try\n", "repeat with i from 1 to 3\n", "end repeat\n", "(", ")", "{", "}", ",",
    ":", "&", "+", "-", "*", "/", "^", "=", "is not ", "of ", "'s ", "the ", "\"text\"", "\"\\\"\"", "12.5",
    "1e9", "x ", "docRef ", "current document ", "mode ", "bits per channel ", "RGB ", "save ", "in file ",
    "as JPEG ", "copying {1} ", "with options {class:PNG save options} ", "without saving ", "(* c *)",
    "-- c\n", "\n", "\t", "\u00ac\n", "|q w|", "\u201C", "\u00e9", "\xff", "\xc3", "POSIX file ", "open for access ",
    "close access ", "item 2 of ", "count ", "every document ", "document 1 ", "first document ", "error ",
    "return ", "exit repeat\n", "log ",
};

// Lines end with LF, CR or CR LF.
int lineCount(const std::string& s) {
  int n = 1;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++n;
  return n;
}

void check(const std::string& script) {
  auto result = parse(script);
  if (auto* e = std::get_if<SyntaxError>(&result)) {
    ASSERT_GE(e->pos.line, 1) << script;
    ASSERT_LE(e->pos.line, lineCount(script) + 1) << script;
    ASSERT_GE(e->pos.column, 1) << script;
    ASSERT_FALSE(e->message.empty()) << script;
  }
}

TEST(OsascriptFuzz, RandomAndMutatedScriptsNeverCrash) {
  std::mt19937 rng(20261211);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int runs = 0;
  const std::string base = kConversionScript;
  while (std::chrono::steady_clock::now() < deadline && runs < 200000) {
    std::string script;
    switch (rng() % 3) {
      case 0: {  // token soup
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) script += kPieces[rng() % kPieces.size()];
        break;
      }
      case 1: {  // the conversion script with bytes changed, cut or repeated
        script = base;
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < edits && !script.empty(); ++i) {
          const size_t at = rng() % script.size();
          switch (rng() % 4) {
            case 0: script[at] = static_cast<char>(rng() % 256); break;
            case 1: script.erase(at, 1 + rng() % 12); break;
            case 2: script.insert(at, kPieces[rng() % kPieces.size()]); break;
            case 3: script.insert(at, script.substr(at, rng() % 30)); break;
          }
        }
        break;
      }
      default: {  // raw bytes
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) script += static_cast<char>(rng() % 256);
      }
    }
    check(script);
    if (HasFatalFailure()) return;
    ++runs;
  }
  EXPECT_GT(runs, 100);
}

TEST(OsascriptFuzz, DeepNestingIsAnErrorNotAStackOverflow) {
  for (const std::string& unit : {std::string("("), std::string("{"), std::string("- "), std::string("not "),
                                  std::string("if true then\n"), std::string("tell application \"A\"\n")}) {
    std::string script;
    for (int i = 0; i < 20000; ++i) script += unit;
    auto result = parse(script);
    ASSERT_TRUE(std::holds_alternative<SyntaxError>(result)) << unit;
  }
}

}  // namespace
