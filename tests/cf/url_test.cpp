// File URLs and POSIX paths in UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "quorvelle/cf/url.h"
#include "test_support.h"

namespace quorvelle::cf {
namespace {

// Each row gives a raw path, the tidied path the URL keeps, the encoded URL, and the expected
// parent and last component; a null parent or last component means there should be none.
TEST(CfUrl, PathsToUrlsAndBack) {
  struct Row {
    const char* path;
    const char* tidyPath;
    const char* url;
    const char* parent;  // nullptr: none
    const char* last;    // nullptr: none
  };
  // Repeated and trailing slashes collapse, so //tmp//sub/// becomes /tmp/sub. A .. is kept
  // literally, so /tmp/../x has the parent /tmp/.. rather than /. Percent, hash and question mark
  // are escaped like spaces.
  const Row rows[] = {
      {"/tmp/a.jpg", "/tmp/a.jpg", "file:///tmp/a.jpg", "/tmp", "a.jpg"},
      {"/tmp/My Photo.jpg", "/tmp/My Photo.jpg", "file:///tmp/My%20Photo.jpg", "/tmp",
       "My Photo.jpg"},
      {"/home/ana/Été 写真.png", "/home/ana/Été 写真.png",
       "file:///home/ana/%C3%89t%C3%A9%20%E5%86%99%E7%9C%9F.png", "/home/ana", "Été 写真.png"},
      {"/a%b#c?d", "/a%b#c?d", "file:///a%25b%23c%3Fd", "/", "a%b#c?d"},
      {"//tmp//sub///", "/tmp/sub", "file:///tmp/sub", "/tmp", "sub"},
      {"/a.jpg", "/a.jpg", "file:///a.jpg", "/", "a.jpg"},
      {"/", "/", "file:///", nullptr, nullptr},
      {"/tmp/../x", "/tmp/../x", "file:///tmp/../x", "/tmp/..", "x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Result<FileUrl> url = FileUrl::fromPathBytes(row.path);
    ASSERT_TRUE(url) << url.message();
    EXPECT_EQ(url->path(), row.tidyPath);
    EXPECT_EQ(url->string(), row.url);
    // Parsing the encoded string must give back the tidied path, not the raw input, so the round
    // trip is stable.
    Result<FileUrl> back = FileUrl::fromString(url->string());
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->path(), row.tidyPath);

    const std::optional<FileUrl> parent = url->deletingLastComponent();
    const std::optional<std::string> last = url->lastComponent();
    // Only the root row lacks a parent and a last component, so in these rows a present last
    // component always comes with a parent for the join below.
    ASSERT_EQ(parent.has_value(), row.parent != nullptr);
    ASSERT_EQ(last.has_value(), row.last != nullptr);
    if (parent) {
      EXPECT_EQ(parent->path(), row.parent);
    }
    if (last) {
      EXPECT_EQ(*last, row.last);
      // Folder + last component gives the same URL again.
      Result<FileUrl> joined = parent->appendingComponent(*last);
      ASSERT_TRUE(joined);
      EXPECT_EQ(joined.value(), url.value());
    }
  }
}

TEST(CfUrl, InputsThatMakeNoUrl) {
  // The paths that must be refused are an empty one, one with an embedded NUL (the explicit length
  // of 8 keeps the bytes after it), and two byte strings with malformed UTF-8.
  const std::string badPaths[] = {"", std::string("/tmp/a\0b", 8), "/tmp/caf\xE9", "/tmp/\xC0\x80"};
  for (const std::string& p : badPaths) {
    SCOPED_TRACE(p);
    EXPECT_EQ(FileUrl::fromPathBytes(p).code(), err::couldNotMakeURLErr);
  }
  // A URL is accepted only with the file scheme, an empty or localhost host, a full path and
  // well-formed escapes. An escape that decodes to NUL or to bad UTF-8 is refused, and so are a
  // query and a fragment.
  const char* badUrls[] = {
      "http://example.org/a", "file://otherhost/a", "file:", "file://",
      "file:///a%2",          "file:///a%zz",
      "file:///a%00b",   // decodes to a NUL byte
      "file:///caf%E9",  // decodes to invalid UTF-8
      "file:///a?q=1",        "file:///a#frag",
  };
  for (const char* u : badUrls) {
    SCOPED_TRACE(u);
    EXPECT_EQ(FileUrl::fromString(u).code(), err::couldNotMakeURLErr);
  }
  // The scheme matches in any case, and localhost is taken as the local machine, so its path
  // decodes like an empty host.
  Result<FileUrl> local = FileUrl::fromString("FILE://localhost/tmp/My%20Photo.jpg");
  ASSERT_TRUE(local) << local.message();
  EXPECT_EQ(local->path(), "/tmp/My Photo.jpg");

  Result<FileUrl> folder = FileUrl::fromPathBytes("/tmp");
  ASSERT_TRUE(folder);
  // A component must be non-empty, contain no slash and be valid UTF-8.
  for (const std::string& c : {std::string(), std::string("a/b"), std::string("x\xFF")})
    EXPECT_EQ(folder->appendingComponent(c).code(), err::couldNotMakeURLErr);
}

TEST(CfUrl, RelativePathsAreTakenAgainstTheCurrentFolder) {
  const std::filesystem::path root = quorvelle::test::makeTempDir("url");
  std::filesystem::create_directory(root / "sub");
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder is process-wide, so it is restored right after the one call, before any
  // assertion can return early with it changed.
  std::filesystem::current_path(root);
  Result<FileUrl> url = FileUrl::fromPathBytes("sub");
  std::filesystem::current_path(before);
  ASSERT_TRUE(url) << url.message();
  // The expectation uses the canonical form of the root, since a relative path is resolved against
  // the current folder as the system reports it, which can differ from the path makeTempDir
  // returned.
  EXPECT_EQ(url->path(), std::filesystem::canonical(root).string() + "/sub");
  EXPECT_TRUE(url->isDirectory());
  EXPECT_TRUE(url->exists());
  // A component that does not exist still makes a URL; only exists reports that nothing is there.
  EXPECT_FALSE(url->appendingComponent("missing")->exists());
}

TEST(CfUrl, Utf8Validation) {
  struct Row {
    std::string bytes;
    bool valid;
  };
  const Row rows[] = {
      {"plain", true},
      {"Été 写真 😀", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xBF\xBF", false},      // surrogate
      {"\x80", false},              // stray continuation
      {"\xC3", false},              // cut short
      {"\xF0\x9F\x98", false},      // cut short
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(isValidUtf8(row.bytes), row.valid);
  }
}

}  // namespace
}  // namespace quorvelle::cf
