/*
 * Turns script source into a flat token list for the parser. One Lexer walks the UTF-8 text once,
 * and advance() moves the byte index and the line/column position together. run() calls
 * skipBlanks() before each token and then hands off to text, number, symbol, word or
 * barred-identifier scanning based on the current character. Helpers that return void report
 * problems through error_, which run() checks after each call. Consecutive line breaks collapse
 * into one EndOfLine token, and a successful run ends with an EndOfScript token.
 */
#include "osascript/lexer.h"

#include "osascript/value.h"

namespace osascript {

namespace {

// Single-use scanner. It holds a reference to the source, so the string must outlive it; error_
// carries failures out of the void helpers.
class Lexer {
 public:
  explicit Lexer(const std::string& s) : src_(s) {}

  // Returns all tokens or the first syntax error. Each token's pos is taken before its characters
  // are consumed, so errors point at the token's start.
  std::variant<std::vector<Token>, SyntaxError> run() {
    std::vector<Token> out;
    while (true) {
      skipBlanks();
      // skipBlanks reports an unterminated block comment only through error_, so it must be
      // checked here.
      if (error_) return *error_;
      Token t;
      t.pos = pos_;
      if (i_ >= src_.size()) {
        t.kind = Token::Kind::EndOfScript;
        out.push_back(t);
        return out;
      }
      const unsigned char c = static_cast<unsigned char>(src_[i_]);
      // CR, LF and CRLF each yield one EndOfLine, and a break right after another break is
      // dropped: "a\r\n\r\nb" gives Word, EndOfLine, Word.
      if (c == '\n' || c == '\r') {
        advance();
        if (c == '\r' && peek() == '\n') advance();
        t.kind = Token::Kind::EndOfLine;
        if (out.empty() || out.back().kind != Token::Kind::EndOfLine) out.push_back(t);
        continue;
      }
      // A straight quote or a left curly quote opens text; text() picks the matching closing quote
      // from whichever one opened it.
      if (c == '"' || startsWith("\u201C")) {
        auto r = text(t);
        if (!r) return *error_;
      } else if (isDigit(c) || (c == '.' && isDigit(peekAt(1)))) {
        number(t);
        if (error_) return *error_;
      } else if (symbol(t)) {
      } else if (isWordStart(c)) {
        word(t);
        // Empty text means word() stopped at its first character, for example a stray closing
        // curly quote.
        if (t.text.empty()) return SyntaxError{t.pos, "Unknown token: \u201C" + currentChar() + "\u201D."};
      } else if (c == '|') {
        // The barred form |name| makes everything up to the closing bar one identifier, marked
        // quotedWord so the parser never takes it for a keyword; it cannot span lines.
        advance();
        const size_t start = i_;
        while (i_ < src_.size() && src_[i_] != '|' && src_[i_] != '\n') advance();
        if (peek() != '|') return SyntaxError{t.pos, "Expected \u201C|\u201D but found end of line."};
        t.kind = Token::Kind::Word;
        t.text = src_.substr(start, i_ - start);
        t.lower = lowerAscii(t.text);
        t.quotedWord = true;
        advance();
      } else {
        return SyntaxError{t.pos, "Unknown token: \u201C" + currentChar() + "\u201D."};
      }
      out.push_back(std::move(t));
    }
  }

 private:
  static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
  static bool isWordStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
  }
  char peek() const { return i_ < src_.size() ? src_[i_] : '\0'; }
  unsigned char peekAt(size_t k) const {
    return i_ + k < src_.size() ? static_cast<unsigned char>(src_[i_ + k]) : 0;
  }
  bool startsWith(std::string_view s) const { return src_.compare(i_, s.size(), s) == 0; }

  // Moves past one character (a whole UTF-8 sequence), keeping line and column.
  void advance() {
    if (i_ >= src_.size()) return;
    const unsigned char c = static_cast<unsigned char>(src_[i_]);
    // The length comes from the lead byte: 0xE2, which starts "≠", gives 3. Continuation bytes
    // count as 1, and the clamp stops a truncated sequence from running past the end.
    size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    i_ = std::min(src_.size(), i_ + len);
    // Columns count characters, not bytes. A CR followed by LF leaves the position alone and the
    // LF starts the new line, so CRLF counts as one break.
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if (!(c == '\r' && peek() == '\n')) {
      if (c == '\r') {
        ++pos_.line;
        pos_.column = 1;
      } else {
        ++pos_.column;
      }
    }
  }
  // Caller must ensure i_ is in range; substr clamps a sequence cut short at the end of the
  // source.
  std::string currentChar() const {
    const unsigned char c = static_cast<unsigned char>(src_[i_]);
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return src_.substr(i_, len);
  }

  void skipBlanks() {
    while (i_ < src_.size()) {
      const char c = src_[i_];
      if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
        advance();
      } else if (startsWith("\u00A0")) {
        advance();
      } else if (startsWith("\u00AC")) {
        // A continuation mark joins the next line to this one.
        advance();
        while (peek() == ' ' || peek() == '\t') advance();
        // Only spaces and tabs, then a single line break, are eaten after the mark.
        if (peek() == '\r') advance();
        if (peek() == '\n') advance();
      } else if (startsWith("--") || c == '#') {
        while (i_ < src_.size() && src_[i_] != '\n' && src_[i_] != '\r') advance();
      } else if (startsWith("(*")) {
        const Position start = pos_;
        int depth = 0;
        do {
          if (startsWith("(*")) {
            ++depth;
            advance();
            advance();
          } else if (startsWith("*)")) {
            --depth;
            advance();
            advance();
          } else if (i_ >= src_.size()) {
            error_ = SyntaxError{start, "Expected \u201C*)\u201D but found end of script."};
            return;
          } else {
            advance();
          }
        } while (depth > 0);
      } else {
        return;
      }
    }
  }

  // Copies whole UTF-8 characters. Only a closing quote of the opening style ends the text, so a
  // straight quote inside curly quotes is kept.
  bool text(Token& t) {
    const bool curly = src_[i_] != '"';
    advance();
    t.kind = Token::Kind::Text;
    while (true) {
      if (i_ >= src_.size()) {
        error_ = SyntaxError{t.pos, "Expected \u201C\"\u201D but found end of script."};
        return false;
      }
      if ((!curly && src_[i_] == '"') || (curly && startsWith("\u201D"))) {
        advance();
        return true;
      }
      // Only five escapes exist. Anything else, including end of script, is an error reported at
      // the backslash.
      if (src_[i_] == '\\') {
        const Position at = pos_;
        advance();
        switch (peek()) {
          case '"': t.text += '"'; break;
          case '\\': t.text += '\\'; break;
          case 'n': t.text += '\n'; break;
          case 't': t.text += '\t'; break;
          case 'r': t.text += '\r'; break;
          default:
            error_ = SyntaxError{at, "Expected \u201C\"\u201D, \u201C\\\u201D, \u201Cn\u201D, \u201Ct\u201D or \u201Cr\u201D after \u201C\\\u201D but found " +
                                         (i_ >= src_.size() ? std::string("end of script") : "\u201C" + currentChar() + "\u201D") + "."};
            return false;
        }
        advance();
        continue;
      }
      t.text += currentChar();
      advance();
    }
  }

  // Takes digits, an optional fraction and an optional exponent; the raw text is kept for the
  // parser to convert.
  void number(Token& t) {
    t.kind = Token::Kind::Number;
    const size_t start = i_;
    while (isDigit(peek())) advance();
    if (peek() == '.' && isDigit(peekAt(1))) {
      advance();
      while (isDigit(peek())) advance();
    } else if (peek() == '.' && !isWordStart(peekAt(1))) {
      advance();  // "3." reads as 3.0
    }
    // The exponent is consumed only when digits follow "e", optionally after a sign: "2e+5" is
    // taken but "2e" is not.
    if ((peek() == 'e' || peek() == 'E') &&
        (isDigit(peekAt(1)) || ((peekAt(1) == '+' || peekAt(1) == '-') && isDigit(peekAt(2))))) {
      advance();
      if (peek() == '+' || peek() == '-') advance();
      while (isDigit(peek())) advance();
    }
    t.text = src_.substr(start, i_ - start);
    // A letter right after a number, as in "12abc", is an error at that letter.
    if (isWordStart(static_cast<unsigned char>(peek())))
      error_ = SyntaxError{pos_, "Expected end of line, etc. but found identifier."};
  }

  // Digits may follow the first character. Typographic operators stop the word, so "a≠b" splits
  // into three tokens.
  void word(Token& t) {
    t.kind = Token::Kind::Word;
    const size_t start = i_;
    while (i_ < src_.size()) {
      const unsigned char c = static_cast<unsigned char>(src_[i_]);
      if (!(isWordStart(c) || isDigit(c))) break;
      // Typographic symbols written in UTF-8 are operators, not letters.
      if (startsWith("\u2260") || startsWith("\u2264") || startsWith("\u2265") || startsWith("\u00AC") ||
          startsWith("\u201C") || startsWith("\u201D") || startsWith("\u00A0") || startsWith("\u2019"))
        break;
      advance();
    }
    t.text = src_.substr(start, i_ - start);
    t.lower = lowerAscii(t.text);
  }

  // Longer spellings sit before their prefixes, so "<=" wins over "<". The results are normalized
  // ("<=" to "≤", "<>" to "≠", "’s" to "'s", "÷" to "/"), so the parser compares a single form.
  bool symbol(Token& t) {
    static const char* const symbols[] = {"\u2260", "\u2264", "\u2265", "<=", ">=", "<>", "'s", "\u2019s",
                                          "(", ")", "{", "}", ",", ":", "&", "+", "-", "*", "/",
                                          "^", "=", "<", ">", "\u00F7"};
    for (const char* s : symbols) {
      if (startsWith(s)) {
        const std::string sym = s;
        // Advances until the symbol's byte length is used up; advance() steps by whole characters,
        // which keeps the column right.
        for (size_t k = 0; k < sym.size();) {
          const size_t before = i_;
          advance();
          k += i_ - before;
        }
        t.kind = Token::Kind::Symbol;
        t.text = sym == "\u2019s" ? "'s" : sym == "<=" ? "\u2264" : sym == ">=" ? "\u2265"
               : sym == "<>" ? "\u2260" : sym == "\u00F7" ? "/" : sym;
        return true;
      }
    }
    return false;
  }

  const std::string& src_;
  size_t i_ = 0;
  Position pos_;
  std::optional<SyntaxError> error_;
};

}  // namespace

std::variant<std::vector<Token>, SyntaxError> tokenize(const std::string& source) {
  return Lexer(source).run();
}

// Text tokens are described by a quote mark, not by their content.
std::string describe(const Token& t) {
  switch (t.kind) {
    case Token::Kind::Word: return "identifier \u201C" + t.text + "\u201D";
    case Token::Kind::Text: return "\u201C\"\u201D";
    case Token::Kind::Number: return "number";
    case Token::Kind::Symbol: return "\u201C" + t.text + "\u201D";
    case Token::Kind::EndOfLine: return "end of line";
    case Token::Kind::EndOfScript: return "end of script";
  }
  return "token";
}

}  // namespace osascript
