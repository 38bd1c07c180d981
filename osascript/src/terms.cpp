#include "osascript/terms.h"

#include "osascript/value.h"

namespace osascript {

const ParamTerm* CommandTerm::param(std::string_view label) const {
  for (const auto& p : params)
    if (p.label == label) return &p;
  return nullptr;
}

const std::vector<CommandTerm>& applicationCommands() {
  static const std::vector<CommandTerm> commands = {
      {"duplicate", {{"to", ParamType::Any}}},
      {"resize image",
       {{"width", ParamType::Any}, {"height", ParamType::Any}, {"resolution", ParamType::Number},
        {"resample method", ParamType::Any}}},
      {"change mode", {{"to", ParamType::Any}}},
      {"save",
       {{"in", ParamType::File}, {"as", ParamType::Any}, {"copying", ParamType::Boolean},
        {"appending", ParamType::Any}, {"with options", ParamType::Any}}},
      {"close", {{"saving", ParamType::Any}}},
      {"open", {}},
      {"activate", {}},
  };
  return commands;
}

const CommandTerm* findCommand(std::string_view lowerName) {
  for (const auto& c : applicationCommands())
    if (c.name == lowerName) return &c;
  return nullptr;
}

const std::vector<std::string>& applicationProperties() {
  static const std::vector<std::string> properties = {
      "current document", "bits per channel", "embed color profile", "color profile name",
      "mode", "width", "height", "resolution", "name", "id", "file path", "matte", "quality",
      "interlaced", "version", "frontmost",
  };
  return properties;
}

const std::vector<std::string>& applicationConstants() {
  static const std::vector<std::string> constants = {
      "rgb", "cmyk", "lab", "grayscale", "indexed", "indexed color", "bitmap", "multichannel",
      "one", "eight", "sixteen", "thirty two", "none", "jpeg", "png", "tiff",
      "jpeg save options", "png save options", "lowercase extension", "uppercase extension",
      "no extension", "yes", "no", "ask", "pixels", "percent", "white", "black",
      "bicubic", "bilinear", "nearest neighbor", "bicubic sharper", "bicubic smoother",
  };
  return constants;
}

const std::vector<std::string>& applicationClasses() {
  static const std::vector<std::string> classes = {"document"};
  return classes;
}

std::string singularClass(std::string_view word) {
  if (word == "documents") return "document";
  return {};
}

ParamType propertyType(std::string_view property) {
  if (property == "embed color profile" || property == "interlaced") return ParamType::Boolean;
  if (property == "quality") return ParamType::Integer;
  if (property == "resolution") return ParamType::Number;
  return ParamType::Any;
}

std::string constantSpelling(std::string_view lower) {
  static const std::vector<std::pair<std::string_view, std::string_view>> spelt = {
      {"rgb", "RGB"}, {"cmyk", "CMYK"}, {"lab", "Lab"}, {"jpeg", "JPEG"}, {"png", "PNG"},
      {"tiff", "TIFF"}, {"jpeg save options", "JPEG save options"},
      {"png save options", "PNG save options"}, {"indexed color", "indexed"},
  };
  for (const auto& [l, s] : spelt)
    if (l == lower) return std::string(s);
  return std::string(lower);
}

}  // namespace osascript
