#include "osascript/value.h"

#include <charconv>
#include <cmath>

namespace osascript {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

const Value* Value::field(std::string_view key) const {
  const std::string k = lowerAscii(key);
  for (const auto& [name, value] : fields)
    if (name == k) return &value;
  return nullptr;
}

std::string formatNumber(double real) {
  if (std::isnan(real)) return "NaN";
  if (std::isinf(real)) return real < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, real, std::chars_format::general, 12);
  std::string s(buf, r.ptr);
  const auto e = s.find('e');
  std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
  std::string exponent = e == std::string::npos ? "" : s.substr(e + 1);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  if (exponent.empty()) return mantissa;
  // Exponents read as E+20 / E-7, without leading zeros.
  const char sign = exponent[0] == '-' ? '-' : '+';
  size_t i = (exponent[0] == '-' || exponent[0] == '+') ? 1 : 0;
  while (i + 1 < exponent.size() && exponent[i] == '0') ++i;
  return mantissa + "E" + sign + exponent.substr(i);
}

namespace {

std::string quoteText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string joined(const Value& v, std::string (*each)(const Value&)) {
  std::string out;
  if (v.type == Value::Type::List) {
    for (size_t i = 0; i < v.items.size(); ++i) out += (i ? ", " : "") + each(v.items[i]);
  } else {
    for (size_t i = 0; i < v.fields.size(); ++i)
      out += (i ? ", " : "") + v.fields[i].first + ":" + each(v.fields[i].second);
  }
  return out;
}

}  // namespace

std::string formatSource(const Value& v) {
  using T = Value::Type;
  switch (v.type) {
    case T::Missing: return "missing value";
    case T::Boolean: return v.boolean ? "true" : "false";
    case T::Integer: return std::to_string(v.integer);
    case T::Real: return formatNumber(v.real);
    case T::Text: return quoteText(v.text);
    case T::List: return "{" + joined(v, formatSource) + "}";
    case T::Record: return "{" + joined(v, formatSource) + "}";
    case T::Constant: return v.text;
    case T::File: return "file " + quoteText(v.text);
    case T::FileRef: return std::to_string(v.integer);
    case T::Object: return v.display + " of application " + quoteText(v.text);
    case T::Application: return "application " + quoteText(v.text);
    case T::Unit: return formatNumber(v.real) + " " + v.text;
  }
  return {};
}

std::string formatResult(const Value& v) {
  switch (v.type) {
    case Value::Type::Text: return v.text;
    case Value::Type::List:
    case Value::Type::Record: return joined(v, formatSource);
    default: return formatSource(v);
  }
}

std::string typeName(Value::Type t) {
  using T = Value::Type;
  switch (t) {
    case T::Missing: return "missing value";
    case T::Boolean: return "boolean";
    case T::Integer: return "integer";
    case T::Real: return "real";
    case T::Text: return "text";
    case T::List: return "list";
    case T::Record: return "record";
    case T::Constant: return "constant";
    case T::File: return "file";
    case T::FileRef: return "integer";
    case T::Object: return "reference";
    case T::Application: return "application";
    case T::Unit: return "real";
  }
  return "item";
}

namespace {
const Value& single(const Value& v) {
  return v.type == Value::Type::List && v.items.size() == 1 ? single(v.items[0]) : v;
}

std::optional<double> parseNumber(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) return std::nullopt;
  double d = 0;
  auto r = std::from_chars(text.data() + b, text.data() + e, d);
  if (r.ec != std::errc() || r.ptr != text.data() + e) return std::nullopt;
  return d;
}
}  // namespace

std::optional<bool> toBoolean(const Value& value) {
  const Value& v = single(value);
  switch (v.type) {
    case Value::Type::Boolean: return v.boolean;
    case Value::Type::Integer:
      if (v.integer == 0 || v.integer == 1) return v.integer == 1;
      return std::nullopt;
    case Value::Type::Text: {
      const std::string t = lowerAscii(v.text);
      if (t == "true" || t == "yes") return true;
      if (t == "false" || t == "no") return false;
      return std::nullopt;
    }
    case Value::Type::Constant: {
      const std::string t = lowerAscii(v.text);
      if (t == "yes") return true;
      if (t == "no") return false;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::optional<double> toNumber(const Value& value) {
  const Value& v = single(value);
  switch (v.type) {
    case Value::Type::Integer: return static_cast<double>(v.integer);
    case Value::Type::Real:
    case Value::Type::Unit: return v.real;
    case Value::Type::Text: return parseNumber(v.text);
    default: return std::nullopt;
  }
}

std::optional<int64_t> toInteger(const Value& value) {
  const auto n = toNumber(value);
  if (!n || !std::isfinite(*n) || std::fabs(*n) > 9.0e15) return std::nullopt;
  // Rounds half to even, as the language's own integer coercion does.
  return static_cast<int64_t>(std::nearbyint(*n));
}

std::optional<std::string> toText(const Value& value) {
  const Value& v = single(value);
  switch (v.type) {
    case Value::Type::Text: return v.text;
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Boolean:
    case Value::Type::Constant:
    case Value::Type::Missing: return formatSource(v);
    case Value::Type::File: return v.text;
    case Value::Type::List: {
      std::string out;
      for (const auto& item : v.items) {
        auto t = toText(item);
        if (!t) return std::nullopt;
        out += *t;
      }
      return out;
    }
    default: return std::nullopt;
  }
}

bool equals(const Value& a, const Value& b) {
  using T = Value::Type;
  if (a.isNumber() && b.isNumber()) return *toNumber(a) == *toNumber(b);
  if (a.type != b.type) return false;
  switch (a.type) {
    case T::Missing: return true;
    case T::Boolean: return a.boolean == b.boolean;
    case T::Text:
    case T::Constant:
    case T::Application: return lowerAscii(a.text) == lowerAscii(b.text);
    case T::File: return a.text == b.text;
    case T::FileRef: return a.integer == b.integer;
    case T::Object: return a.text == b.text && a.spec == b.spec;
    case T::List:
      if (a.items.size() != b.items.size()) return false;
      for (size_t i = 0; i < a.items.size(); ++i)
        if (!equals(a.items[i], b.items[i])) return false;
      return true;
    case T::Record:
      if (a.fields.size() != b.fields.size()) return false;
      for (const auto& [k, v] : a.fields) {
        const Value* o = b.field(k);
        if (!o || !equals(v, *o)) return false;
      }
      return true;
    default: return false;
  }
}

}  // namespace osascript
