#include "answer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace sandbox {

std::string xmlEscape(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += "\xEF\xBF\xBD";
        else
          out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

void writeElement(std::string& out, const Element& e, int depth) {
  out.append(static_cast<size_t>(depth), '\t');
  out += '<';
  out += e.name;
  for (const auto& [k, v] : e.attrs) {
    out += ' ';
    out += k;
    out += "=\"";
    out += xmlEscape(v);
    out += '"';
  }
  if (e.children.empty() && !e.text) {
    out += " />\n";
    return;
  }
  out += '>';
  if (e.children.empty()) {
    out += xmlEscape(*e.text);
  } else {
    out += '\n';
    if (e.text && !e.text->empty()) {
      out.append(static_cast<size_t>(depth + 1), '\t');
      out += xmlEscape(*e.text);
      out += '\n';
    }
    for (const auto& c : e.children) writeElement(out, c, depth + 1);
    out.append(static_cast<size_t>(depth), '\t');
  }
  out += "</";
  out += e.name;
  out += ">\n";
}

nlohmann::ordered_json elementJson(const Element& e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : e.attrs) j[k] = v;
  if (e.text) j["_content"] = *e.text;
  std::map<std::string, size_t> counts;
  for (const auto& c : e.children) counts[c.name]++;
  for (const auto& name : e.jsonLists)
    if (!j.contains(name)) j[name] = nlohmann::ordered_json::array();
  for (const auto& c : e.children) {
    const bool list = counts[c.name] > 1 ||
                      std::find(e.jsonLists.begin(), e.jsonLists.end(), c.name) != e.jsonLists.end();
    if (list) {
      if (!j.contains(c.name) || !j[c.name].is_array()) j[c.name] = nlohmann::ordered_json::array();
      j[c.name].push_back(elementJson(c));
    } else {
      j[c.name] = elementJson(c);
    }
  }
  return j;
}

}  // namespace

std::string toXml(const Answer& answer) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  if (!answer.ok) {
    out += "<rsp stat=\"fail\">\n\t<err code=\"" + std::to_string(answer.code) + "\" msg=\"" +
           xmlEscape(answer.message) + "\" />\n</rsp>\n";
    return out;
  }
  out += "<rsp stat=\"ok\">\n";
  for (const auto& e : answer.body) writeElement(out, e, 0);
  out += "</rsp>\n";
  return out;
}

std::string toJson(const Answer& answer, const std::string& callback) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  if (!answer.ok) {
    j["stat"] = "fail";
    j["code"] = answer.code;
    j["message"] = answer.message;
  } else {
    Element root("rsp");
    root.children = answer.body;
    j = elementJson(root);
    j["stat"] = "ok";
  }
  // Invalid UTF-8 has been replaced on input; "replace" keeps the writer total anyway.
  const std::string text = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (callback.empty()) return text;
  return callback + "(" + text + ")";
}

Rendered render(const Answer& answer, Format format, bool noJsonCallback) {
  if (format == Format::Json) {
    if (noJsonCallback) return {toJson(answer), "application/json; charset=utf-8"};
    return {toJson(answer, "jsonFlickrApi"), "text/javascript; charset=utf-8"};
  }
  return {toXml(answer), "text/xml; charset=utf-8"};
}

}  // namespace sandbox
