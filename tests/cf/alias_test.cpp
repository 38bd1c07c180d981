// Alias records against the real file system: made, then resolved after the file was
// left alone, created, deleted, renamed, replaced, or reached through symbolic links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "package_fixture.h"
#include "quorvelle/cf/alias.h"
#include "test_support.h"

namespace quorvelle::cf {
namespace {

namespace fs = std::filesystem;
using quorvelle::cf::test::writeFile;

struct AliasCase {
  const char* name;
  // Prepares the folder and returns the (folder, file name) the alias is made for.
  std::function<std::pair<std::string, std::string>(const fs::path& root)> prepare;
  ErrorCode makeCode;  // what makeMinimalAlias answers
  bool hasRecord;      // whether it still gives a record
  // Changes the disk after the alias was made (may be empty).
  std::function<void(const fs::path& root)> afterwards;
  ErrorCode resolveCode;
  // The path resolution must give, relative to root ("" when resolution fails).
  const char* resolvedRelative;
  bool moved = false;
  bool identityChanged = false;
};

std::string str(const fs::path& p) { return p.string(); }

const AliasCase kCases[] = {
    {"ExistingFile",
     [](const fs::path& r) {
       writeFile(r / "photo.jpg", "jpeg");
       return std::pair{str(r), std::string("photo.jpg")};
     },
     err::noErr, true, nullptr, err::noErr, "photo.jpg"},
    {"NewFileStillMissing",
     [](const fs::path& r) {
       return std::pair{str(r), std::string("out.jpg")};
     },
     err::fnfErr, true, nullptr, err::fnfErr, ""},
    {"NewFileWrittenLater",
     [](const fs::path& r) {
       return std::pair{str(r), std::string("out.jpg")};
     },
     err::fnfErr, true, [](const fs::path& r) { writeFile(r / "out.jpg", "written"); }, err::noErr,
     "out.jpg"},
    {"MissingFolder",
     [](const fs::path& r) {
       return std::pair{str(r / "nowhere"), std::string("out.jpg")};
     },
     err::dirNFErr, false, nullptr, err::noErr, ""},
    {"FolderIsAFile",
     [](const fs::path& r) {
       writeFile(r / "plain", "x");
       return std::pair{str(r / "plain"), std::string("out.jpg")};
     },
     err::dirNFErr, false, nullptr, err::noErr, ""},
    {"DeletedFile",
     [](const fs::path& r) {
       writeFile(r / "gone.jpg", "x");
       return std::pair{str(r), std::string("gone.jpg")};
     },
     err::noErr, true, [](const fs::path& r) { fs::remove(r / "gone.jpg"); }, err::fnfErr, ""},
    {"DeletedFolder",
     [](const fs::path& r) {
       writeFile(r / "sub" / "gone.jpg", "x");
       return std::pair{str(r / "sub"), std::string("gone.jpg")};
     },
     err::noErr, true, [](const fs::path& r) { fs::remove_all(r / "sub"); }, err::fnfErr, ""},
    {"RenamedInItsFolder",
     [](const fs::path& r) {
       writeFile(r / "before.jpg", "x");
       return std::pair{str(r), std::string("before.jpg")};
     },
     err::noErr, true, [](const fs::path& r) { fs::rename(r / "before.jpg", r / "after.jpg"); },
     err::noErr, "after.jpg", /*moved=*/true},
    {"ReplacedByAnotherFile",
     [](const fs::path& r) {
       writeFile(r / "doc.png", "old");
       return std::pair{str(r), std::string("doc.png")};
     },
     err::noErr, true,
     [](const fs::path& r) {
       // Save by writing a new file and renaming it over the old one.
       writeFile(r / "doc.png.tmp", "new");
       fs::rename(r / "doc.png.tmp", r / "doc.png");
     },
     err::noErr, "doc.png", false, /*identityChanged=*/true},
    {"NonAsciiAndSpaces",
     [](const fs::path& r) {
       fs::create_directories(r / "Mes Photos ü");
       writeFile(r / "Mes Photos ü" / "Été à Paris 写真.jpg", "x");
       return std::pair{str(r / "Mes Photos ü"), std::string("Été à Paris 写真.jpg")};
     },
     err::noErr, true, nullptr, err::noErr, "Mes Photos ü/Été à Paris 写真.jpg"},
    // Links are kept, not followed: the alias names the link for as long as it leads to
    // a file; when the link is pointed elsewhere the alias follows the link.
    {"LinkToFileResolvesToTheLink",
     [](const fs::path& r) {
       writeFile(r / "real.jpg", "x");
       fs::create_symlink("real.jpg", r / "link.jpg");
       return std::pair{str(r), std::string("link.jpg")};
     },
     err::noErr, true, nullptr, err::noErr, "link.jpg"},
    {"LinkPointedElsewhere",
     [](const fs::path& r) {
       writeFile(r / "real.jpg", "x");
       writeFile(r / "other.jpg", "y");
       fs::create_symlink("real.jpg", r / "link.jpg");
       return std::pair{str(r), std::string("link.jpg")};
     },
     err::noErr, true,
     [](const fs::path& r) {
       fs::remove(r / "link.jpg");
       fs::create_symlink("other.jpg", r / "link.jpg");
     },
     err::noErr, "link.jpg", false, /*identityChanged=*/true},
    {"DanglingLinkIsAMissingFile",
     [](const fs::path& r) {
       fs::create_symlink("nothing.jpg", r / "dangling.jpg");
       return std::pair{str(r), std::string("dangling.jpg")};
     },
     err::fnfErr, true, nullptr, err::fnfErr, ""},
    {"FolderReachedThroughALink",
     [](const fs::path& r) {
       writeFile(r / "real" / "a.jpg", "x");
       fs::create_directory_symlink("real", r / "linked");
       return std::pair{str(r / "linked"), std::string("a.jpg")};
     },
     err::noErr, true, nullptr, err::noErr, "linked/a.jpg"},
};

// Test names and failure messages show the row's name rather than its bytes.
void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.name; }

class AliasTable : public ::testing::TestWithParam<AliasCase> {};

TEST_P(AliasTable, MakeThenResolve) {
  const AliasCase& c = GetParam();
  const fs::path root = quorvelle::test::makeTempDir("alias");
  const auto [folder, name] = c.prepare(root);

  const MadeAlias made = makeMinimalAlias(folder, name);
  EXPECT_EQ(made.code, c.makeCode) << made.message;
  ASSERT_EQ(!made.record.empty(), c.hasRecord);
  if (!c.hasRecord) {
    EXPECT_FALSE(made.message.empty());
    // The whole-path maker agrees for a missing folder.
    EXPECT_EQ(makeAlias(folder + "/" + name).code(), c.makeCode);
    return;
  }

  // The record says where it points without looking at the disk.
  const Result<AliasRecord> decoded = decodeAlias(made.record);
  ASSERT_TRUE(decoded) << decoded.message();
  EXPECT_EQ(decoded->path(), folder + "/" + name);
  EXPECT_EQ(decoded->identity.has_value(), c.makeCode == err::noErr);

  if (c.afterwards) c.afterwards(root);
  const Result<ResolvedAlias> resolved = resolveAlias(made.record);
  ASSERT_EQ(resolved.code(), c.resolveCode) << resolved.message();
  if (!resolved) {
    EXPECT_FALSE(resolved.message().empty());
    return;
  }
  EXPECT_EQ(resolved->path, str(root / c.resolvedRelative));
  EXPECT_EQ(resolved->moved, c.moved);
  EXPECT_EQ(resolved->identityChanged, c.identityChanged);
}

INSTANTIATE_TEST_SUITE_P(CfAlias, AliasTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Removing a file and making a new one often hands out the same inode again; the
// unrelated new file must not be taken for the renamed original.
TEST(CfAlias, ReusedInodeIsNotTakenForTheRenamedFile) {
  const fs::path root = quorvelle::test::makeTempDir("alias");
  writeFile(root / "a.jpg", "x");
  Result<std::vector<std::uint8_t>> record = makeAlias(str(root / "a.jpg"));
  ASSERT_TRUE(record) << record.message();
  Result<AliasRecord> decoded = decodeAlias(record.value());
  ASSERT_TRUE(decoded && decoded->identity);

  // Same device and inode under another name, but another modification time.
  AliasRecord forged = decoded.value();
  forged.name = "deleted.jpg";
  forged.identity->modifiedNs -= 1'000'000'000;
  Result<std::vector<std::uint8_t>> forgedRecord = encodeAlias(forged);
  ASSERT_TRUE(forgedRecord);
  EXPECT_EQ(resolveAlias(forgedRecord.value()).code(), err::fnfErr);

  forged.identity = decoded->identity;
  forgedRecord = encodeAlias(forged);
  ASSERT_TRUE(forgedRecord);
  Result<ResolvedAlias> found = resolveAlias(forgedRecord.value());
  ASSERT_TRUE(found) << found.message();
  EXPECT_TRUE(found->moved);
  EXPECT_EQ(found->path, str(root / "a.jpg"));
}

TEST(CfAlias, NamesThatAreRefused) {
  const fs::path root = quorvelle::test::makeTempDir("alias");
  struct Row {
    const char* what;
    std::string name;
  };
  const Row rows[] = {
      {"invalid UTF-8", std::string("caf\xE9.jpg")},
      {"truncated UTF-8 sequence", std::string("photo\xE2\x82")},
      {"overlong slash", std::string("a\xC0\xAF"
                                     "b")},
      {"UTF-16 surrogate", std::string("\xED\xA0\x80.jpg")},
      {"empty", ""},
      {"dot", "."},
      {"dot dot", ".."},
      {"slash", "a/b.jpg"},
      {"NUL", std::string("a\0b", 3)},
      {"256 bytes", std::string(256, 'n')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const MadeAlias made = makeMinimalAlias(str(root), row.name);
    EXPECT_EQ(made.code, err::bdNamErr) << made.message;
    EXPECT_TRUE(made.record.empty());
  }
  // The longest name a file system takes is accepted.
  EXPECT_EQ(makeMinimalAlias(str(root), std::string(255, 'n')).code, err::fnfErr);
  EXPECT_EQ(makeAlias(str(root) + "/caf\xE9.jpg").code(), err::bdNamErr);
}

TEST(CfAlias, PathsAreTidiedAndMadeAbsolute) {
  const fs::path root = quorvelle::test::makeTempDir("alias");
  writeFile(root / "a.jpg", "x");
  Result<std::vector<std::uint8_t>> tidy = makeAlias(str(root) + "//a.jpg");
  ASSERT_TRUE(tidy) << tidy.message();
  EXPECT_EQ(decodeAlias(tidy.value())->path(), str(root / "a.jpg"));

  const fs::path before = fs::current_path();
  fs::current_path(root);
  Result<std::vector<std::uint8_t>> relative = makeAlias("a.jpg");
  const MadeAlias relativeFolder = makeMinimalAlias(".", "b.jpg");
  fs::current_path(before);
  ASSERT_TRUE(relative) << relative.message();
  EXPECT_EQ(resolveAlias(relative.value())->path, str(root / "a.jpg"));
  ASSERT_EQ(relativeFolder.code, err::fnfErr);
  const std::string relativeTarget = decodeAlias(relativeFolder.record)->path();
  EXPECT_EQ(relativeTarget.front(), '/');
  writeFile(root / "b.jpg", "x");
  EXPECT_TRUE(fs::equivalent(relativeTarget, root / "b.jpg"));

  EXPECT_EQ(makeAlias("").code(), err::paramErr);
  EXPECT_EQ(makeAlias("/").code(), err::paramErr);
  EXPECT_EQ(makeMinimalAlias("", "a.jpg").code, err::paramErr);
  EXPECT_EQ(makeAlias(str(root / "missing.jpg")).code(), err::fnfErr);
  // A file directly in the root folder.
  EXPECT_EQ(decodeAlias(makeMinimalAlias("/", "quorvelle-no-such-file").record)->path(),
            "/quorvelle-no-such-file");
}

}  // namespace
}  // namespace quorvelle::cf
