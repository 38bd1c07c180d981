// The service's web pages share one plain layout; every dynamic text goes through
// xmlEscape before it reaches the page.
#pragma once

#include <string>

namespace sandbox {

std::string htmlPage(const std::string& title, const std::string& bodyHtml);
inline constexpr const char* kHtmlType = "text/html; charset=utf-8";

}  // namespace sandbox
