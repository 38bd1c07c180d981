/*
 * Builds a Script syntax tree from source by recursive descent. parse() tokenizes first, then a
 * Parser walks the tokens with index i_; helpers throw Failure, which parse() turns into a
 * SyntaxError, so the first error ends parsing. Statements are chosen by their leading word.
 * Expressions descend through or, and, not, comparison, coercion, concatenation, sum, product,
 * power, sign, possessive and primary levels. Inside tell blocks tellDepth_ turns on the
 * application dictionary from terms.h, and tell targets written as application plus literal text
 * are collected into Script::applications.
 */
#include "osascript/parser.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>

#include "osascript/terms.h"

namespace osascript {

namespace {

// Thrown by fail() and by a few direct throws, and caught only in parse(), so a failed Parser is
// never used again.
struct Failure {
  SyntaxError error;
};

// Words that end an expression: they belong to the statement around it.
bool isReservedWord(std::string_view w) {
  // Matched against lowercased token text; callers skip this check for barred identifiers.
  static const char* const reserved[] = {
      "then", "else", "end", "to", "of", "in", "is", "isn't", "and", "or", "not", "as", "div",
      "mod", "contains", "equals", "tell", "set", "if", "try", "on", "repeat", "return",
      "error", "exit", "from", "by", "times", "while", "until", "with", "without", "number",
      "copy", "log", "does", "given", "the",
  };
  return std::find(std::begin(reserved), std::end(reserved), w) != std::end(reserved);
}

struct Flags {
  bool noAs = false;  // "as" is the enclosing command's label, not a coercion
};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // At top level a stray "end", "else" or "on error" has no block to close, so it is rejected.
  Script script() {
    Script s;
    skipLines();
    while (!at(Token::Kind::EndOfScript)) {
      if (isWord("end") || isWord("else") || isPhrase({"on", "error"}))
        fail("Expected end of script but found " + describeHere() + ".");
      s.body.push_back(statement());
      endStatement();
    }
    s.applications = std::move(applications_);
    return s;
  }

 private:
  // ---- token helpers ----
  const Token& cur() const { return t_[i_]; }
  // Lookahead past the end is clamped to the last token, which the lexer makes EndOfScript.
  const Token& ahead(size_t k) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
  bool at(Token::Kind k) const { return cur().kind == k; }
  bool isWordAt(size_t k, std::string_view w) const {
    const Token& t = ahead(k);
    // Barred words never match keywords, so |end| stays an identifier.
    return t.kind == Token::Kind::Word && !t.quotedWord && t.lower == w;
  }
  bool isWord(std::string_view w) const { return isWordAt(0, w); }
  bool isSymbol(std::string_view s) const { return at(Token::Kind::Symbol) && cur().text == s; }
  bool isPhrase(std::initializer_list<std::string_view> words) const {
    size_t k = 0;
    for (auto w : words)
      if (!isWordAt(k++, w)) return false;
    return true;
  }
  // Length in words of `phrase` (space separated, lower case) when it starts here, else 0.
  size_t phraseHere(std::string_view phrase) const {
    // For "posix path" this checks word 0 for "posix" and word 1 for "path", returning 2. The loop
    // ends once start passes the phrase's end.
    size_t k = 0, start = 0;
    while (start <= phrase.size()) {
      size_t end = phrase.find(' ', start);
      if (end == std::string_view::npos) end = phrase.size();
      if (!isWordAt(k, phrase.substr(start, end - start))) return 0;
      ++k;
      start = end + 1;
    }
    return k;
  }
  // The longest of `phrases` starting here.
  std::optional<std::pair<std::string, size_t>> longest(const std::vector<std::string>& phrases) const {
    std::optional<std::pair<std::string, size_t>> best;
    for (const auto& p : phrases) {
      const size_t n = phraseHere(p);
      // Only a strictly longer match replaces best, so a tie keeps the phrase listed first.
      if (n && (!best || n > best->second)) best = std::make_pair(p, n);
    }
    return best;
  }
  std::string describeHere() const { return describe(cur()); }

  // Errors carry the current token's position, which is where parsing stopped.
  [[noreturn]] void fail(std::string message) const { throw Failure{{cur().pos, std::move(message)}}; }
  [[noreturn]] void expected(const std::string& what) const {
    fail("Expected " + what + " but found " + describeHere() + ".");
  }
  void expectWord(std::string_view w) {
    if (!isWord(w)) expected("\u201C" + std::string(w) + "\u201D");
    ++i_;
  }
  void expectSymbol(std::string_view s) {
    if (!isSymbol(s)) expected("\u201C" + std::string(s) + "\u201D");
    ++i_;
  }
  void skipLines() {
    while (at(Token::Kind::EndOfLine)) ++i_;
  }
  // A statement must be followed by a line break or the end of the script; extra blank lines are
  // eaten.
  void endStatement() {
    if (at(Token::Kind::EndOfScript)) return;
    if (!at(Token::Kind::EndOfLine)) expected("end of line");
    skipLines();
  }
  void skipThe() {
    while (isWord("the")) ++i_;
  }

  ExprPtr make(Expr::Kind k, Position pos) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->pos = pos;
    return e;
  }

  // ---- statements ----
  Block blockUntil(std::initializer_list<std::string_view> enders) {
    Block b;
    if (++blockDepth_ > 100) fail("The script is nested too deeply.");
    skipLines();
    while (true) {
      if (at(Token::Kind::EndOfScript)) expected("\u201Cend\u201D");
      for (auto e : enders) {
        // "on error" is a two-word ender; every other ender is a single word.
        if (e == "on error" ? isPhrase({"on", "error"}) : isWord(e)) {
          --blockDepth_;
          return b;
        }
      }
      b.push_back(statement());
      endStatement();
    }
  }

  // "end" may stand alone or be followed by the block's own word; anything else on that line is an
  // error.
  void endBlock(std::string_view which) {
    const Position pos = cur().pos;
    expectWord("end");
    if (isWord(which)) {
      ++i_;
    } else if (!at(Token::Kind::EndOfLine) && !at(Token::Kind::EndOfScript)) {
      (void)pos;
      expected("\u201Cend " + std::string(which) + "\u201D");
    }
  }

  StmtPtr statement() {
    auto s = std::make_unique<Stmt>();
    s->pos = cur().pos;
    if (isWord("set")) {
      ++i_;
      s->kind = Stmt::Kind::Set;
      s->target = assignable();
      expectWord("to");
      s->expr = expression();
    } else if (isWord("copy")) {
      ++i_;
      s->kind = Stmt::Kind::Set;
      s->expr = expression();
      expectWord("to");
      s->target = assignable();
    } else if (isWord("tell")) {
      ++i_;
      s->kind = Stmt::Kind::Tell;
      // Checked before expression() consumes the word.
      const bool isApp = isWord("application") || isWord("app");
      s->expr = expression();
      // Only an application target, or any tell nested inside one, enables dictionary lookup. For
      // example, tell application "X" sets tellDepth_ to 1 and a tell inside it sets 2.
      const bool enters = isApp || tellDepth_ > 0;
      // Recorded only when the name is literal text; tell application someVariable is not
      // recorded.
      if (isApp && s->expr->kind == Expr::Kind::Application && !s->expr->children.empty() &&
          s->expr->children[0]->kind == Expr::Kind::Literal &&
          s->expr->children[0]->value.type == Value::Type::Text)
        applications_.emplace_back(s->expr->children[0]->value.text, s->expr->pos);
      if (enters) ++tellDepth_;
      // The one-line form "tell x to statement" takes a single statement and no end.
      if (isWord("to")) {
        ++i_;
        s->body.push_back(statement());
      } else {
        if (!at(Token::Kind::EndOfLine)) expected("end of line");
        s->body = blockUntil({"end"});
        endBlock("tell");
      }
      if (enters) --tellDepth_;
    } else if (isWord("if")) {
      ++i_;
      s->kind = Stmt::Kind::If;
      ifBody(*s);
    } else if (isWord("try")) {
      ++i_;
      s->kind = Stmt::Kind::Try;
      if (!at(Token::Kind::EndOfLine)) expected("end of line");
      s->body = blockUntil({"end", "on error"});
      // blockUntil stopped at "on error"; both words are skipped.
      if (isWord("on")) {
        i_ += 2;
        // An optional message variable comes first, then an optional "number var". Excluding
        // "number" here lets "on error number n" bind only the number.
        if (at(Token::Kind::Word) && !isWord("number") && (cur().quotedWord || !isReservedWord(cur().lower))) {
          s->name = cur().lower;
          ++i_;
        }
        if (isWord("number")) {
          ++i_;
          if (!at(Token::Kind::Word) || (!cur().quotedWord && isReservedWord(cur().lower))) expected("variable name");
          s->numberName = cur().lower;
          ++i_;
        }
        if (!at(Token::Kind::EndOfLine)) expected("end of line");
        s->handler = blockUntil({"end"});
        const Position pos = cur().pos;
        expectWord("end");
        // The handler may close with "end", "end try" or "end error".
        if (isWord("try") || isWord("error")) ++i_;
        else if (!at(Token::Kind::EndOfLine) && !at(Token::Kind::EndOfScript)) {
          (void)pos;
          expected("\u201Cend try\u201D");
        }
      } else {
        endBlock("try");
      }
    } else if (isWord("repeat")) {
      ++i_;
      s->kind = Stmt::Kind::Repeat;
      repeatHead(*s);
      if (!at(Token::Kind::EndOfLine)) expected("end of line");
      // loopDepth_ lets exit be checked while parsing.
      ++loopDepth_;
      s->body = blockUntil({"end"});
      --loopDepth_;
      endBlock("repeat");
    } else if (isWord("exit")) {
      ++i_;
      if (isWord("repeat")) ++i_;
      if (loopDepth_ == 0) fail("The \u201Cexit\u201D statement must be inside a \u201Crepeat\u201D loop.");
      s->kind = Stmt::Kind::ExitRepeat;
    } else if (isWord("return")) {
      ++i_;
      s->kind = Stmt::Kind::Return;
      // return may stand alone, including just before "end" or "else".
      if (!at(Token::Kind::EndOfLine) && !at(Token::Kind::EndOfScript) && !isWord("end") && !isWord("else"))
        s->expr = expression();
    } else if (isWord("error")) {
      ++i_;
      s->kind = Stmt::Kind::Error;
      // "error number n" alone has no message expression.
      if (!at(Token::Kind::EndOfLine) && !at(Token::Kind::EndOfScript) && !isWord("number"))
        s->expr = expression();
      if (isWord("number")) {
        ++i_;
        s->target = expression();
      }
    } else if (isWord("log")) {
      ++i_;
      s->kind = Stmt::Kind::Log;
      s->expr = expression();
    } else if (isWord("end") || isWord("else") || isWord("then") || isWord("to") || isWord("of")) {
      expected("expression");
    } else {
      s->kind = Stmt::Kind::Expression;
      s->expr = expression();
    }
    return s;
  }

  // Uses postfix() so that "to" and operators stay with the statement. Only variables and
  // properties, such as "x of y" or "y's x", can be assigned; the error quotes the first token.
  ExprPtr assignable() {
    const Token& t = cur();
    auto e = postfix();
    if (e->kind != Expr::Kind::Variable && e->kind != Expr::Kind::Property)
      throw Failure{{t.pos, "Can\u2019t set " + std::string(t.text) + ": it is not a variable or a property."}};
    return e;
  }

  // The one-line form takes one statement and no end. The block form gathers "else if" branches,
  // then an optional plain else. "then" may be left out before a line break.
  void ifBody(Stmt& s) {
    auto cond = expression();
    if (isWord("then")) ++i_;
    else if (!at(Token::Kind::EndOfLine)) expected("\u201Cthen\u201D");
    if (!at(Token::Kind::EndOfLine)) {
      // One-line form: if x then statement
      Block b;
      b.push_back(statement());
      s.branches.emplace_back(std::move(cond), std::move(b));
      return;
    }
    s.branches.emplace_back(std::move(cond), blockUntil({"end", "else"}));
    while (isWord("else")) {
      ++i_;
      if (isWord("if")) {
        ++i_;
        auto c = expression();
        if (isWord("then")) ++i_;
        if (!at(Token::Kind::EndOfLine)) expected("end of line");
        s.branches.emplace_back(std::move(c), blockUntil({"end", "else"}));
      } else {
        if (!at(Token::Kind::EndOfLine)) expected("end of line");
        // A null condition marks the plain else branch.
        s.branches.emplace_back(nullptr, blockUntil({"end"}));
        break;
      }
    }
    endBlock("if");
  }

  // Sets form: "forever" for a bare repeat, "while" or "until" with a condition, "range" for
  // from/to/by, "each" for in, otherwise a count followed by "times".
  void repeatHead(Stmt& s) {
    if (at(Token::Kind::EndOfLine)) {
      s.form = "forever";
    } else if (isWord("while") || isWord("until")) {
      s.form = cur().lower;
      ++i_;
      s.expr = expression();
    } else if (isWord("with")) {
      ++i_;
      if (!at(Token::Kind::Word) || (!cur().quotedWord && isReservedWord(cur().lower))) expected("variable name");
      s.name = cur().lower;
      ++i_;
      if (isWord("from")) {
        ++i_;
        s.form = "range";
        s.from = expression();
        expectWord("to");
        s.to = expression();
        if (isWord("by")) {
          ++i_;
          s.by = expression();
        }
      } else if (isWord("in")) {
        ++i_;
        s.form = "each";
        s.expr = expression();
      } else {
        expected("\u201Cfrom\u201D or \u201Cin\u201D");
      }
    } else {
      s.form = "times";
      s.expr = expression();
      expectWord("times");
    }
  }

  // ---- expressions ----
  ExprPtr expression(Flags f = Flags()) {
    ++depth_;
    if (depth_ > 600) fail("The script is nested too deeply.");
    auto e = orExpr(f);
    --depth_;
    return e;
  }

  ExprPtr binary(std::string op, ExprPtr l, ExprPtr r, Position pos) {
    auto e = make(Expr::Kind::Binary, pos);
    e->name = std::move(op);
    e->children.push_back(std::move(l));
    e->children.push_back(std::move(r));
    return e;
  }

  // Left-associative: "a or b or c" becomes or(or(a, b), c). "and" binds tighter.
  ExprPtr orExpr(Flags f) {
    auto l = andExpr(f);
    while (isWord("or")) {
      const Position p = cur().pos;
      ++i_;
      l = binary("or", std::move(l), andExpr(f), p);
    }
    return l;
  }
  ExprPtr andExpr(Flags f) {
    auto l = notExpr(f);
    while (isWord("and")) {
      const Position p = cur().pos;
      ++i_;
      l = binary("and", std::move(l), notExpr(f), p);
    }
    return l;
  }
  ExprPtr notExpr(Flags f) {
    // Guards long chains such as "not not not x".
    DepthGuard guard(*this);
    if (isWord("not")) {
      auto e = make(Expr::Kind::Unary, cur().pos);
      ++i_;
      e->name = "not";
      e->children.push_back(notExpr(f));
      return e;
    }
    return comparison(f);
  }

  // The comparison operator here, and how many tokens it takes.
  std::optional<std::pair<std::string, size_t>> comparisonHere() const {
    struct Op {
      std::initializer_list<std::string_view> words;
      const char* op;
    };
    // The first match wins, so longer phrases come before their prefixes: "is not equal to" must
    // come before "is not" and "is". Negated forms map to the opposite operator, so "is not
    // greater than" becomes "<=".
    static const Op ops[] = {
        {{"is", "greater", "than", "or", "equal", "to"}, ">="},
        {{"is", "less", "than", "or", "equal", "to"}, "<="},
        {{"is", "not", "equal", "to"}, "!="},
        {{"is", "not", "greater", "than"}, "<="},
        {{"is", "not", "less", "than"}, ">="},
        {{"is", "greater", "than"}, ">"},
        {{"is", "less", "than"}, "<"},
        {{"is", "equal", "to"}, "="},
        {{"does", "not", "equal"}, "!="},
        {{"does", "not", "contain"}, "!contains"},
        {{"is", "not", "in"}, "!in"},
        {{"is", "in"}, "in"},
        {{"is", "not"}, "!="},
        {{"isn't"}, "!="},
        {{"is"}, "="},
        {{"equals"}, "="},
        {{"contains"}, "contains"},
        {{"comes", "after"}, ">"},
        {{"comes", "before"}, "<"},
    };
    for (const auto& o : ops)
      if (isPhrase(o.words)) return std::make_pair(std::string(o.op), o.words.size());
    if (at(Token::Kind::Symbol)) {
      const std::string& s = cur().text;
      if (s == "=") return std::make_pair(std::string("="), size_t{1});
      if (s == "\u2260") return std::make_pair(std::string("!="), size_t{1});
      if (s == "<") return std::make_pair(std::string("<"), size_t{1});
      if (s == ">") return std::make_pair(std::string(">"), size_t{1});
      if (s == "\u2264") return std::make_pair(std::string("<="), size_t{1});
      if (s == "\u2265") return std::make_pair(std::string(">="), size_t{1});
    }
    return std::nullopt;
  }

  ExprPtr comparison(Flags f) {
    auto l = coercion(f);
    // Comparisons chain left to right: "a < b = c" becomes =(<(a, b), c).
    while (auto op = comparisonHere()) {
      const Position p = cur().pos;
      i_ += op->second;
      l = binary(op->first, std::move(l), coercion(f), p);
    }
    return l;
  }

  ExprPtr coercion(Flags f) {
    auto l = concat(f);
    // With noAs, "as" is left for the enclosing command's label. Otherwise coercions chain, as in
    // "x as text as list".
    while (!f.noAs && isWord("as")) {
      auto e = make(Expr::Kind::Coerce, cur().pos);
      ++i_;
      skipThe();
      if (!at(Token::Kind::Word)) expected("class name");
      static const std::vector<std::string> types = {
          "integer", "real", "number", "text", "string", "unicode text", "boolean", "list",
          "record", "posix file", "file", "alias", "pixels", "percent", "constant", "posix path",
      };
      // Class names may be two words; "the" was skipped before them.
      auto m = longest(types);
      if (!m) expected("class name");
      e->name = m->first;
      i_ += m->second;
      e->children.push_back(std::move(l));
      l = std::move(e);
    }
    return l;
  }

  ExprPtr concat(Flags f) {
    auto l = additive(f);
    while (isSymbol("&")) {
      const Position p = cur().pos;
      ++i_;
      l = binary("&", std::move(l), additive(f), p);
    }
    return l;
  }
  ExprPtr additive(Flags f) {
    auto l = multiplicative(f);
    while (isSymbol("+") || isSymbol("-")) {
      const Position p = cur().pos;
      std::string op = cur().text;
      ++i_;
      l = binary(op, std::move(l), multiplicative(f), p);
    }
    return l;
  }
  ExprPtr multiplicative(Flags f) {
    auto l = power(f);
    while (isSymbol("*") || isSymbol("/") || isWord("div") || isWord("mod")) {
      const Position p = cur().pos;
      // Symbols keep their text, while div and mod keep their lowercase spelling.
      std::string op = at(Token::Kind::Symbol) ? cur().text : cur().lower;
      ++i_;
      l = binary(op, std::move(l), power(f), p);
    }
    return l;
  }
  ExprPtr power(Flags f) {
    auto l = unary(f);
    if (isSymbol("^")) {
      const Position p = cur().pos;
      ++i_;
      // Right recursion makes "2 ^ 3 ^ 2" parse as 2 ^ (3 ^ 2). The left side comes from unary(),
      // so "-2 ^ 2" is (-2) ^ 2.
      return binary("^", std::move(l), power(f), p);  // right-associative
    }
    return l;
  }
  ExprPtr unary(Flags f) {
    if (isSymbol("-") || isSymbol("+")) {
      auto e = make(Expr::Kind::Unary, cur().pos);
      e->name = cur().text;
      ++i_;
      // Counted by hand because unary() recurses on itself for "- - x".
      ++depth_;
      if (depth_ > 600) fail("The script is nested too deeply.");
      e->children.push_back(unary(f));
      --depth_;
      return e;
    }
    return postfix(f);
  }

  // A primary followed by "of …" / "'s …".
  ExprPtr postfix(Flags f = Flags()) {
    auto e = primary(f);
    // In "x's y's z", each new primary becomes the outer reference and the earlier result becomes
    // its innermost container. A bare name after 's turns into a property: "opts's quality" is
    // quality of opts.
    while (isSymbol("'s")) {
      ++i_;
      auto outer = primary(f);
      if (outer->kind == Expr::Kind::Variable) outer->kind = Expr::Kind::Property;
      if (!attachContainer(*outer, std::move(e))) fail("Expected property or element after \u201C's\u201D.");
      e = std::move(outer);
    }
    return e;
  }

  // Puts the container in the deepest open slot. Property, Count and Every use children[0].
  // Element and Item keep their selector (possibly null) in children[0] and the container in
  // children[1]. A filled slot is followed down recursively; any other kind returns false.
  bool attachContainer(Expr& e, ExprPtr container) {
    switch (e.kind) {
      case Expr::Kind::Property:
      case Expr::Kind::Count:
        if (!e.children.empty()) return attachContainer(*e.children[0], std::move(container));
        e.children.push_back(std::move(container));
        return true;
      case Expr::Kind::Element:
      case Expr::Kind::Item:
        if (e.children.size() == 2) return attachContainer(*e.children[1], std::move(container));
        if (e.children.empty()) e.children.push_back(nullptr);
        e.children.push_back(std::move(container));
        return true;
      case Expr::Kind::Every:
        if (!e.children.empty()) return attachContainer(*e.children[0], std::move(container));
        e.children.push_back(std::move(container));
        return true;
      default:
        return false;
    }
  }

  // "of X" after a property, element or item.
  void ofContainer(Expr& e, Flags f) {
    // "in" is taken only after element, item and every references; otherwise it is left for an
    // enclosing construct such as "is in".
    if (isWord("of") || isWord("in")) {
      if (isWord("in") && e.kind != Expr::Kind::Element && e.kind != Expr::Kind::Item && e.kind != Expr::Kind::Every)
        return;
      ++i_;
      auto c = postfix(f);
      attachContainer(e, std::move(c));
    }
  }

  ExprPtr literal(Value v, Position pos) {
    auto e = make(Expr::Kind::Literal, pos);
    e->value = std::move(v);
    return e;
  }

  // A plain digit string within the limit becomes an integer: "42" does, but "536870912", "3.0"
  // and "1e3" become reals. A real that from_chars cannot convert is reported as too large.
  ExprPtr number() {
    const Token& t = cur();
    ++i_;
    const std::string& s = t.text;
    if (s.find_first_of(".eE") == std::string::npos) {
      int64_t n = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), n);
      if (r.ec == std::errc() && r.ptr == s.data() + s.size() && n <= 536870911) return literal(Value::integer_(n), t.pos);
    }
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec != std::errc()) throw Failure{{t.pos, "The number " + s + " is too large."}};
    return literal(Value::real_(d), t.pos);
  }

  // Inside a list or record literal, "key:" starts a record.
  std::optional<std::pair<std::string, size_t>> recordKeyHere() const {
    if (!at(Token::Kind::Word)) return std::nullopt;
    std::optional<std::pair<std::string, size_t>> key;
    // Inside tell, a dictionary property or constant may be a multiword key followed by ":".
    // Otherwise the key is the single lowercased word.
    if (tellDepth_ > 0) {
      key = longest(applicationProperties());
      if (!key) key = longest(applicationConstants());
    }
    if (!key) key = std::make_pair(cur().lower, size_t{1});
    if (ahead(key->second).kind == Token::Kind::Symbol && ahead(key->second).text == ":") return key;
    return std::nullopt;
  }

  // "{}" is an empty list. A first entry shaped like "key:" makes the whole literal a record;
  // otherwise it is a list. Line breaks inside the braces are ignored.
  ExprPtr braces() {
    const Position pos = cur().pos;
    ++i_;
    skipLines();
    if (isSymbol("}")) {
      ++i_;
      return make(Expr::Kind::List, pos);
    }
    if (recordKeyHere()) {
      auto e = make(Expr::Kind::Record, pos);
      while (true) {
        skipLines();
        auto key = recordKeyHere();
        if (!key) expected("property name");
        // Skips the key's words and the colon.
        i_ += key->second + 1;
        e->fields.emplace_back(key->first, expression());
        skipLines();
        if (isSymbol(",")) {
          ++i_;
          continue;
        }
        expectSymbol("}");
        return e;
      }
    }
    auto e = make(Expr::Kind::List, pos);
    while (true) {
      skipLines();
      e->children.push_back(expression());
      skipLines();
      if (isSymbol(",")) {
        ++i_;
        continue;
      }
      if (!isSymbol("}")) expected("\u201C,\u201D or \u201C}\u201D");
      ++i_;
      return e;
    }
  }

  // True at tokens that cannot begin a command argument. "the" and "not" are reserved but can
  // begin an expression, so they are excluded.
  bool endsArgument() const {
    return at(Token::Kind::EndOfLine) || at(Token::Kind::EndOfScript) || isSymbol(")") || isSymbol("}") ||
           isSymbol(",") || (at(Token::Kind::Word) && !cur().quotedWord && isReservedWord(cur().lower) &&
                             !isWord("the") && !isWord("not"));
  }

  // The longest matching parameter label here; its word count goes to *words, or null and 0 when
  // none matches.
  const ParamTerm* labelHere(const CommandTerm& c, size_t* words) const {
    const ParamTerm* best = nullptr;
    size_t n = 0;
    for (const auto& p : c.params) {
      const size_t k = phraseHere(p.label);
      if (k > n) {
        n = k;
        best = &p;
      }
    }
    *words = n;
    return best;
  }

  // children[0] holds the direct parameter or null. Labeled parameters go into fields as label and
  // expression, and "with"/"without" lists add boolean true or false fields. noAs is set when the
  // command has an "as" parameter.
  ExprPtr command(const CommandTerm& c, Position pos, size_t words) {
    auto e = make(Expr::Kind::Command, pos);
    e->name = c.name;
    i_ += words;
    const Flags f{c.param("as") != nullptr};
    size_t n = 0;
    e->children.push_back(nullptr);
    // There is a direct parameter only if the next token is not a label, with/without, or an
    // argument end.
    if (!labelHere(c, &n) && !isWord("with") && !isWord("without") && !endsArgument())
      e->children[0] = expression(f);
    while (true) {
      if (const ParamTerm* p = labelHere(c, &n)) {
        const Position at = cur().pos;
        i_ += n;
        if (endsArgument() && !isWord("the") && !isWord("not")) expected("expression");
        (void)at;
        e->fields.emplace_back(p->label, expression(f));
      } else if (isWord("with") || isWord("without")) {
        const bool value = isWord("with");
        const Position at = cur().pos;
        ++i_;
        while (true) {
          const ParamTerm* p = labelHere(c, &n);
          if (!p) expected("parameter name of \u201C" + c.name + "\u201D");
          i_ += n;
          e->fields.emplace_back(p->label, literal(Value::boolean_(value), at));
          // "with a, b and c" gives fields a, b and c, all true; each must be a known label.
          if (isSymbol(",") || isWord("and")) {
            ++i_;
            continue;
          }
          break;
        }
      } else {
        break;
      }
    }
    return e;
  }

  // Counts nesting so that a pathological script is an error, not a stack overflow.
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      // Shares depth_ with expression() and unary(), so all of them count toward the same limit of
      // 600.
      if (++p.depth_ > 600) p.fail("The script is nested too deeply.");
    }
    ~DepthGuard() { --p.depth_; }
  };

  // Skips "the", then decides by token kind. After a symbol that is not handled, expected()
  // throws, so the fall-through is never reached.
  ExprPtr primary(Flags f) {
    DepthGuard guard(*this);
    skipThe();
    const Token& t = cur();
    const Position pos = t.pos;
    switch (t.kind) {
      case Token::Kind::Number: return number();
      case Token::Kind::Text: ++i_; return literal(Value::text_(t.text), pos);
      case Token::Kind::Symbol:
        if (t.text == "(") {
          ++i_;
          skipLines();
          // Parentheses reset Flags, so "as" inside them is a coercion again, and line breaks
          // inside them are allowed.
          auto e = expression();
          skipLines();
          expectSymbol(")");
          return e;
        }
        if (t.text == "{") return braces();
        if (t.text == "-" || t.text == "+") return unary(f);
        expected("expression");
      case Token::Kind::EndOfLine:
      case Token::Kind::EndOfScript: expected("expression");
      case Token::Kind::Word: break;
    }
    // Barred identifiers are always variables, never keywords or dictionary terms.
    if (t.quotedWord) {
      ++i_;
      auto e = make(Expr::Kind::Variable, pos);
      e->name = t.lower;
      return e;
    }
    const std::string& w = t.lower;
    if (w == "true" || w == "false") {
      ++i_;
      return literal(Value::boolean_(w == "true"), pos);
    }
    if (isPhrase({"missing", "value"})) {
      i_ += 2;
      return literal(Value::missing(), pos);
    }
    // These names stand for one-character text values.
    if (w == "tab" || w == "linefeed" || w == "space" || w == "quote") {
      ++i_;
      return literal(Value::text_(w == "tab" ? "\t" : w == "linefeed" ? "\n" : w == "space" ? " " : "\""), pos);
    }
    if (w == "not") return notExpr(f);
    // "get x" is handled here, but "get of x" falls through to the property case below.
    if (w == "get" && !isWordAt(1, "of")) {
      // "get x" is x itself: the value is fetched either way.
      ++i_;
      return postfix(f);
    }
    if (w == "application" || w == "app") {
      ++i_;
      auto e = make(Expr::Kind::Application, pos);
      // The name is a single primary, so application "X" takes only the text after it.
      e->children.push_back(primary(f));
      return e;
    }
    if (isPhrase({"posix", "file"})) {
      i_ += 2;
      auto e = make(Expr::Kind::PosixFile, pos);
      e->children.push_back(postfix(f));
      return e;
    }
    // Built-in properties that work without a dictionary; "of x" after them is optional.
    if (isPhrase({"posix", "path"}) || (w == "length" || w == "class") ) {
      const size_t n = isPhrase({"posix", "path"}) ? 2 : 1;
      auto e = make(Expr::Kind::Property, pos);
      e->name = n == 2 ? "posix path" : w;
      i_ += n;
      ofContainer(*e, f);
      return e;
    }
    if (w == "file" || w == "alias") {
      ++i_;
      auto e = make(Expr::Kind::FileSpec, pos);
      e->children.push_back(postfix(f));
      return e;
    }
    if (isPhrase({"open", "for", "access"})) {
      i_ += 3;
      auto e = make(Expr::Kind::OpenForAccess, pos);
      e->children.push_back(postfix(f));
      if (isPhrase({"with", "write", "permission"})) {
        i_ += 3;
        e->flag = true;
      } else if (isPhrase({"without", "write", "permission"})) {
        i_ += 3;
      }
      return e;
    }
    if (isPhrase({"close", "access"})) {
      i_ += 2;
      auto e = make(Expr::Kind::CloseAccess, pos);
      e->children.push_back(postfix(f));
      return e;
    }
    // Accepts "count x", "count of x" and "number of x". This runs before the reserved-word check
    // because "number" is reserved.
    if (w == "count" || isPhrase({"number", "of"})) {
      i_ += w == "count" ? 1 : 2;
      if (isWord("of") || isWord("every")) {
        if (isWord("of")) ++i_;
      }
      auto e = make(Expr::Kind::Count, pos);
      e->children.push_back(postfix(f));
      return e;
    }
    // Forms: "item n of x" (index read through unary(), so "item -1" works), "items of x" meaning
    // every item, and "first item" or "last item". "of" or "in" must follow.
    if (w == "item" || ((w == "first" || w == "last") && isWordAt(1, "item")) || w == "items") {
      auto e = make(Expr::Kind::Item, pos);
      if (w == "item") {
        ++i_;
        e->form = "index";
        e->children.push_back(unary(f));
      } else if (w == "items") {
        ++i_;
        e->form = "every";
        e->children.push_back(nullptr);
      } else {
        e->form = w;
        i_ += 2;
        e->children.push_back(nullptr);
      }
      if (!isWord("of") && !isWord("in")) expected("\u201Cof\u201D");
      ofContainer(*e, f);
      return e;
    }
    // Dictionary terms are looked up only inside tell; elsewhere an unknown word becomes a
    // variable.
    if (tellDepth_ > 0) {
      if (auto m = applicationTerm(f, pos)) return m;
    }
    if (isReservedWord(w)) expected("expression");
    ++i_;
    // A plain word followed by "of" is read as a property name.
    if (isWord("of")) {
      // A property of a record or object the script names itself: quality of opts.
      auto e = make(Expr::Kind::Property, pos);
      e->name = w;
      ofContainer(*e, f);
      return e;
    }
    auto e = make(Expr::Kind::Variable, pos);
    e->name = w;
    return e;
  }

  // A term of the application's dictionary starting here, or null.
  ExprPtr applicationTerm(Flags f, Position pos) {
    struct Match {
      int kind;  // 0 command, 1 property, 2 constant, 3 class, 4 plural class
      std::string name;
      size_t words;
    };
    // "first" or "last" followed by a class name gives an element. If no class matches, the index
    // is restored and matching goes on.
    if ((isWord("first") || isWord("last")) && ahead(1).kind == Token::Kind::Word) {
      const std::string form = cur().lower;
      ++i_;
      if (auto m = longest(applicationClasses())) {
        auto e = make(Expr::Kind::Element, pos);
        e->name = m->first;
        e->form = form;
        e->children.push_back(nullptr);
        i_ += m->second;
        ofContainer(*e, f);
        return e;
      }
      --i_;
    }
    // When no class follows "every", the position is restored and null tells primary() to handle
    // the word itself.
    if (isWord("every")) {
      ++i_;
      if (auto m = longest(applicationClasses())) {
        auto e = make(Expr::Kind::Every, pos);
        e->name = m->first;
        i_ += m->second;
        ofContainer(*e, f);
        return e;
      }
      --i_;
      return nullptr;
    }
    // A plural class name alone means every element of the singular class; singularClass returns
    // empty for other words.
    if (at(Token::Kind::Word) && !singularClass(cur().lower).empty()) {
      auto e = make(Expr::Kind::Every, pos);
      e->name = singularClass(cur().lower);
      ++i_;
      ofContainer(*e, f);
      return e;
    }
    // Takes the longest match across all four term kinds. A tie keeps the earlier kind, so for
    // equal length a command beats a property, which beats a constant, which beats a class.
    std::optional<Match> best;
    auto consider = [&](int kind, const std::vector<std::string>& list) {
      if (auto m = longest(list))
        if (!best || m->second > best->words) best = Match{kind, m->first, m->second};
    };
    std::vector<std::string> commandNames;
    for (const auto& c : applicationCommands()) commandNames.push_back(c.name);
    consider(0, commandNames);
    consider(1, applicationProperties());
    consider(2, applicationConstants());
    consider(3, applicationClasses());
    if (!best) return nullptr;
    switch (best->kind) {
      case 0: return command(*findCommand(best->name), pos, best->words);
      case 1: {
        auto e = make(Expr::Kind::Property, pos);
        e->name = best->name;
        i_ += best->words;
        ofContainer(*e, f);
        return e;
      }
      case 2: {
        i_ += best->words;
        // The constant's value uses constantSpelling of the matched name.
        return literal(Value::constant(constantSpelling(best->name)), pos);
      }
      default: {
        auto e = make(Expr::Kind::Element, pos);
        e->name = best->name;
        i_ += best->words;
        // Class references take forms such as "window id 5" (by id), "window "x"" (by name) or
        // "window 2" (by index). A class name followed by an argument end becomes a constant.
        if (isWord("id")) {
          ++i_;
          e->form = "id";
          e->children.push_back(unary(f));
        } else if (at(Token::Kind::Text)) {
          e->form = "name";
          e->children.push_back(unary(f));
        } else if (endsArgument()) {
          // The class name alone: a constant, as in "class of x is document".
          return literal(Value::constant(best->name), pos);
        } else {
          e->form = "index";
          e->children.push_back(unary(f));
        }
        ofContainer(*e, f);
        return e;
      }
    }
  }

  std::vector<Token> t_;
  size_t i_ = 0;
  // Greater than zero only inside an application tell; this turns on dictionary terms.
  int tellDepth_ = 0;
  // Number of repeat loops around the current point, used to check exit.
  int loopDepth_ = 0;
  // Shared expression recursion depth, capped at 600.
  int depth_ = 0;
  // Block nesting depth, capped at 100.
  int blockDepth_ = 0;
  // Literal application names with their tell positions, moved into the Script at the end.
  std::vector<std::pair<std::string, Position>> applications_;
};

}  // namespace

// Lexer errors are returned as they are. A parser Failure becomes its SyntaxError, so only the
// first error is reported.
std::variant<Script, SyntaxError> parse(const std::string& source) {
  auto tokens = tokenize(source);
  if (auto* err = std::get_if<SyntaxError>(&tokens)) return *err;
  try {
    return Parser(std::move(std::get<std::vector<Token>>(tokens))).script();
  } catch (const Failure& f) {
    return f.error;
  }
}

}  // namespace osascript
