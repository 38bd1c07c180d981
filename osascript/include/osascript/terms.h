// The words scripts may use: the language's own, and the image host's dictionary (what
// "tell application …" makes available). Multi-word terms are matched as whole phrases.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osascript {

// What a command parameter or property value is made into before it is sent.
enum class ParamType { Any, Boolean, Integer, Number, Text, File };

struct ParamTerm {
  std::string label;  // as written, lower case: "in", "with options", "appending"
  ParamType type = ParamType::Any;
};

struct CommandTerm {
  std::string name;  // lower case: "resize image"
  std::vector<ParamTerm> params;
  const ParamTerm* param(std::string_view label) const;
};

// Application dictionary.
const std::vector<CommandTerm>& applicationCommands();
const std::vector<std::string>& applicationProperties();  // "current document", "mode", …
const std::vector<std::string>& applicationConstants();   // "rgb", "jpeg save options", …
const std::vector<std::string>& applicationClasses();     // element classes: "document"
// Plural forms of element classes ("documents" → "document"), empty when not plural.
std::string singularClass(std::string_view word);
// The type a property's value is made into, in records and in "set … of … to".
ParamType propertyType(std::string_view property);

// How a constant is spelt when the host answers it or the runner prints it ("RGB", "JPEG").
std::string constantSpelling(std::string_view lower);

const CommandTerm* findCommand(std::string_view lowerName);

}  // namespace osascript
