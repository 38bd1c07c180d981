// Turns script text into a Script, or reports the first syntax error with its position and
// what was expected there.
#pragma once

#include <string>
#include <variant>

#include "osascript/ast.h"

namespace osascript {

std::variant<Script, SyntaxError> parse(const std::string& source);

}  // namespace osascript
