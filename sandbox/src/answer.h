// The service's answers: a small element tree written out in the REST XML layout or as
// JSON, the two formats clients ask for.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::optional<std::string> text;
  std::vector<Element> children;
  // Child element names that are lists in JSON even when they hold zero or one item.
  std::vector<std::string> jsonLists;

  explicit Element(std::string n) : name(std::move(n)) {}
  Element& attr(std::string key, std::string value) {
    attrs.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  Element& setText(std::string t) {
    text = std::move(t);
    return *this;
  }
  Element& add(Element child) {
    children.push_back(std::move(child));
    return *this;
  }
  Element& listOf(std::string childName) {
    jsonLists.push_back(std::move(childName));
    return *this;
  }
};

// An answer is either "ok" with its elements under the root, or a failure with a code.
struct Answer {
  bool ok = true;
  std::vector<Element> body;
  int code = 0;
  std::string message;

  static Answer success(std::vector<Element> elements = {}) {
    Answer a;
    a.body = std::move(elements);
    return a;
  }
  static Answer failure(int code, std::string message) {
    Answer a;
    a.ok = false;
    a.code = code;
    a.message = std::move(message);
    return a;
  }
};

enum class Format { Xml, Json };

struct Rendered {
  std::string body;
  std::string contentType;
};

// XML with the whitespace and order strict clients expect: declaration line, root with
// "stat", top-level elements at column 0, deeper ones indented by tabs, empty elements as
// `<name a="b" />`, an error as a tab-indented `<err code msg />`.
std::string toXml(const Answer& answer);
// JSON: attributes as keys, text under "_content", "stat" last; an error as
// {"stat":"fail","code":N,"message":"..."}. With a callback name the JSON is wrapped.
std::string toJson(const Answer& answer, const std::string& callback = {});
Rendered render(const Answer& answer, Format format, bool noJsonCallback);

// Escaping for XML/HTML text and attribute values. Characters XML cannot carry at all
// (most C0 controls) become U+FFFD so the document stays well-formed.
std::string xmlEscape(const std::string& s);

}  // namespace sandbox
