// Splits script text into tokens, each with the line and column it starts at.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace osascript {

struct Position {
  int line = 1;    // 1-based
  int column = 1;  // 1-based, in characters (not bytes)
};

struct Token {
  enum class Kind { Word, Text, Number, Symbol, EndOfLine, EndOfScript };
  Kind kind = Kind::EndOfScript;
  std::string text;   // Word: as written; Text: the decoded string; Symbol: the symbol
  std::string lower;  // Word: lower-cased for matching
  bool quotedWord = false;  // |like this|: never a keyword
  Position pos;
};

struct SyntaxError {
  Position pos;
  std::string message;  // "Expected “then” but found end of line."
};

// Tokens, always ending with EndOfScript; or the first lexical error.
std::variant<std::vector<Token>, SyntaxError> tokenize(const std::string& source);

// How a token reads in "but found …".
std::string describe(const Token& t);

}  // namespace osascript
