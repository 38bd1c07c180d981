// The parsed form of a script.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "osascript/lexer.h"
#include "osascript/value.h"

namespace osascript {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  enum class Kind {
    Literal,       // value
    Variable,      // name
    List,          // children
    Record,        // fields
    Unary,         // name ("-", "not"), children[0]
    Binary,        // name (operator), children[0], children[1]
    Coerce,        // name (type), children[0]
    Property,      // name; children[0] the container, or none: the tell target
    Element,       // name (class); form ("index", "name", "id", "first", "last"); children[0] key; children[1] container?
    Every,         // name (class); children[0] container?
    Item,          // form ("index", "first", "last", "count"); children[0] key?; children[1] container
    Command,       // name; children[0] direct param or null; params
    Application,   // children[0] name
    PosixFile,     // children[0] path
    FileSpec,      // children[0] path or file
    OpenForAccess, // children[0] file; flag: write permission
    CloseAccess,   // children[0] file reference
    Count,         // children[0]
  };
  Kind kind = Kind::Literal;
  Position pos;
  std::string name;
  std::string form;
  bool flag = false;
  Value value;
  std::vector<ExprPtr> children;
  std::vector<std::pair<std::string, ExprPtr>> fields;  // Record fields, Command params
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt {
  enum class Kind {
    Expression,  // expr
    Set,         // target, expr
    Tell,        // expr (target), body
    If,          // branches: (condition or null for else, block)
    Try,         // body, handler; name/numberName: the error's variables
    Repeat,      // form: "forever", "times", "while", "until", "range", "each"
    ExitRepeat,
    Return,      // expr or null
    Error,       // expr (message) or null, target (number) or null
    Log,         // expr
  };
  Kind kind = Kind::Expression;
  Position pos;
  ExprPtr target;
  ExprPtr expr;
  ExprPtr from, to, by;  // Repeat range / times count / while condition in expr
  std::string form;
  std::string name, numberName;  // Try: on error variables; Repeat: loop variable
  Block body, handler;
  std::vector<std::pair<ExprPtr, Block>> branches;
};

struct Script {
  Block body;
  // Every application named by a literal in "tell application …", with where it is named.
  std::vector<std::pair<std::string, Position>> applications;
};

}  // namespace osascript
