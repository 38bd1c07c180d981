// Request arguments as the service sees them: name/value pairs gathered from the query
// string, a urlencoded body and multipart fields, in arrival order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sandbox {

using Params = std::vector<std::pair<std::string, std::string>>;

// First value of a name, or nothing.
std::optional<std::string> findParam(const Params& params, std::string_view name);
// Like findParam, but an empty value counts as missing (as the service treats arguments).
std::optional<std::string> nonEmptyParam(const Params& params, std::string_view name);

std::string percentDecode(std::string_view s, bool plusIsSpace);
std::string percentEncode(std::string_view s);
// application/x-www-form-urlencoded (also the query string).
void parseUrlEncoded(std::string_view text, Params& into);

bool isValidUtf8(std::string_view s);
// Replaces each invalid UTF-8 sequence by U+FFFD so stored text and answers stay valid.
std::string sanitizeUtf8(std::string_view s);

}  // namespace sandbox
