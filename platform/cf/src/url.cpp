#include "quorvelle/cf/url.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace quorvelle::cf {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Collapses repeated slashes and drops a trailing one; keeps "/" for the root.
std::string tidySlashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::optional<std::string> currentFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string percentEncodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c) || c == '/') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>((hi << 4) | lo));
    i += 2;
  }
  return out;
}

Result<FileUrl> FileUrl::fromPathBytes(std::string_view bytes) {
  if (bytes.empty()) return Result<FileUrl>::failure(err::couldNotMakeURLErr, "empty path");
  if (bytes.find('\0') != std::string_view::npos)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "path holds a NUL byte");
  if (!isValidUtf8(bytes))
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "path is not valid UTF-8");
  if (bytes.front() == '/') return FileUrl(tidySlashes(bytes));
  const std::optional<std::string> cwd = currentFolder();
  if (!cwd)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr,
                                    "relative path, and the current folder cannot be read");
  return FileUrl(tidySlashes(*cwd + "/" + std::string(bytes)));
}

Result<FileUrl> FileUrl::fromString(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size())
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "not a file URL");
  std::string lowered(url.substr(0, kScheme.size()));
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lowered != kScheme)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "not a file URL");
  std::string_view rest = url.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "file URL without a path");
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost")
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "file URL names another host");
  const std::string_view encoded = rest.substr(slash);
  if (encoded.find_first_of("?#") != std::string_view::npos)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "file URL with a query or fragment");
  const std::optional<std::string> decoded = percentDecode(encoded);
  if (!decoded)
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "malformed percent escape");
  return fromPathBytes(*decoded);
}

std::string FileUrl::string() const { return "file://" + percentEncodePath(path_); }

std::optional<std::string> FileUrl::lastComponent() const {
  if (path_ == "/") return std::nullopt;
  return path_.substr(path_.rfind('/') + 1);
}

std::optional<FileUrl> FileUrl::deletingLastComponent() const {
  if (path_ == "/") return std::nullopt;
  const std::size_t slash = path_.rfind('/');
  return FileUrl(slash == 0 ? std::string("/") : path_.substr(0, slash));
}

Result<FileUrl> FileUrl::appendingComponent(std::string_view component) const {
  if (component.empty() ||
      component.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos ||
      !isValidUtf8(component))
    return Result<FileUrl>::failure(err::couldNotMakeURLErr, "not a single path component");
  return FileUrl(path_ == "/" ? "/" + std::string(component)
                              : path_ + "/" + std::string(component));
}

bool FileUrl::exists() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0;
}

bool FileUrl::isDirectory() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace quorvelle::cf
