// POSIX paths and file URLs, both in UTF-8.
//
// A FileUrl always holds an absolute POSIX path: a relative input is taken against the
// current folder at the moment the URL is made. Repeated slashes and a trailing slash are
// dropped; "." and ".." are kept as they are (with symbolic links in a path they cannot be
// removed by looking at the text alone). Paths must be valid UTF-8 without NUL bytes.
//
// The URL text is "file://" + the path with every byte percent-encoded except the
// unreserved characters (A-Z a-z 0-9 - . _ ~) and "/", so spaces and non-ASCII letters
// appear as %20, %C3%A9 and so on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quorvelle/cf/result.h"

namespace quorvelle::cf {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Percent-encodes a path as described above.
std::string percentEncodePath(std::string_view path);

// Decodes %XX sequences. nullopt for a malformed sequence ("%4", "%G1").
std::optional<std::string> percentDecode(std::string_view text);

class FileUrl {
 public:
  // From path bytes taken as UTF-8. couldNotMakeURLErr for empty input, a NUL byte,
  // invalid UTF-8, or a relative path when the current folder cannot be read.
  static Result<FileUrl> fromPathBytes(std::string_view bytes);
  static Result<FileUrl> fromPathBytes(const char* bytes, std::size_t length) {
    return fromPathBytes(std::string_view(bytes, length));
  }

  // From URL text: "file:///p" or "file://localhost/p", percent-encoded.
  // couldNotMakeURLErr for another scheme or host, a query or fragment, bad escapes, or
  // a decoded path that fromPathBytes would refuse.
  static Result<FileUrl> fromString(std::string_view url);

  // The POSIX path, e.g. "/tmp/My Photo.jpg". Never empty; "/" for the root.
  const std::string& path() const { return path_; }

  // The URL text, e.g. "file:///tmp/My%20Photo.jpg".
  std::string string() const;

  // The last path component ("My Photo.jpg"); nullopt for the root.
  std::optional<std::string> lastComponent() const;

  // The containing folder ("/tmp" for "/tmp/a.jpg", "/" for "/a.jpg"); nullopt for the root.
  std::optional<FileUrl> deletingLastComponent() const;

  // This URL with one more component. couldNotMakeURLErr when the component is empty,
  // holds "/" or NUL, or is not valid UTF-8.
  Result<FileUrl> appendingComponent(std::string_view component) const;

  // What is on disk now (symbolic links followed).
  bool exists() const;
  bool isDirectory() const;

  friend bool operator==(const FileUrl&, const FileUrl&) = default;

 private:
  explicit FileUrl(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace quorvelle::cf
