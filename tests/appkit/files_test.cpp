#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "quorvelle/appkit/files.h"
#include "test_support.h"

namespace {

using namespace quorvelle::appkit;

QString makeFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
  return path;
}

TEST(AppkitFiles, AttributesWithAndWithoutFollowingLinks) {
  const QString dir = QString::fromStdString(quorvelle::test::makeTempDir("attrs").string());
  const QString file = makeFile(dir + QStringLiteral("/photo.jpg"), QByteArray(1234, 'x'));
  const QString link = dir + QStringLiteral("/link.jpg");
  const QString dangling = dir + QStringLiteral("/dangling.jpg");
  ASSERT_EQ(::symlink("photo.jpg", QFile::encodeName(link).constData()), 0);
  ASSERT_EQ(::symlink("gone.jpg", QFile::encodeName(dangling).constData()), 0);

  struct Case {
    const char* name;
    QString path;
    Links links;
    bool found;
    FileType type;
  };
  const Case cases[] = {
      {"file", file, Links::DoNotFollow, true, FileType::Regular},
      {"link itself", link, Links::DoNotFollow, true, FileType::SymbolicLink},
      {"link followed", link, Links::Follow, true, FileType::Regular},
      {"dangling link itself", dangling, Links::DoNotFollow, true, FileType::SymbolicLink},
      {"dangling link followed", dangling, Links::Follow, false, FileType::Other},
      {"folder", dir, Links::DoNotFollow, true, FileType::Directory},
      {"missing", dir + QStringLiteral("/none"), Links::DoNotFollow, false, FileType::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<FileAttributes> a = fileAttributes(c.path, c.links);
    ASSERT_EQ(a.ok(), c.found);
    if (!c.found) {
      EXPECT_EQ(a.status().code(), ErrorCode::NotFound);
      continue;
    }
    EXPECT_EQ(a->type, c.type);
  }
  EXPECT_EQ(fileAttributes(file, Links::DoNotFollow)->size, 1234);
  EXPECT_TRUE(isReadableFile(file));
  EXPECT_FALSE(isReadableFile(dangling));

  // Removing a link removes the link, never what it points at.
  EXPECT_TRUE(isDeletableFile(link));
  ASSERT_TRUE(removeFile(link).ok());
  EXPECT_FALSE(fileAttributes(link, Links::DoNotFollow).ok());
  EXPECT_TRUE(fileAttributes(file, Links::DoNotFollow).ok());
  EXPECT_EQ(removeFile(link).code(), ErrorCode::NotFound);
  EXPECT_FALSE(isDeletableFile(dir + QStringLiteral("/none")));
}

TEST(AppkitFiles, DeletableMeansTheFolderMayBeChanged) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may change any folder";
  const QString dir = QString::fromStdString(quorvelle::test::makeTempDir("locked").string());
  const QString file = makeFile(dir + QStringLiteral("/a"), "a");
  ::chmod(QFile::encodeName(dir).constData(), 0555);
  EXPECT_FALSE(isDeletableFile(file));
  ::chmod(QFile::encodeName(dir).constData(), 0755);
  EXPECT_TRUE(isDeletableFile(file));
}

TEST(AppkitFiles, TemporaryFolderIsTmpdirWithATrailingSlash) {
  const QString expected = QString::fromStdString((quorvelle::test::privateRoot() / "tmp").string()) + u'/';
  EXPECT_EQ(temporaryFolder(), expected);
  const QByteArray saved = qgetenv("TMPDIR");
  qputenv("TMPDIR", "/nonexistent/folder");
  EXPECT_EQ(temporaryFolder(), QStringLiteral("/tmp/"));
  qputenv("TMPDIR", saved);
}

TEST(AppkitFiles, AtomicWriteReplacesWholeWithItsOwnModeOrLeavesNothing) {
  const QString dir = QString::fromStdString(quorvelle::test::makeTempDir("atomic").string());
  const QString path = makeFile(dir + QStringLiteral("/prefs.plist"), "old");
  const mode_t previous = ::umask(0);
  const Status written = writeFileAtomically(path, "new content", 0600);
  ::umask(previous);
  ASSERT_TRUE(written.ok()) << written.message().toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("new content"));
  EXPECT_EQ(fileAttributes(path, Links::DoNotFollow)->permissions, 0600u);

  const Status failed = writeFileAtomically(dir + QStringLiteral("/no/such/folder/x"), "x", 0600);
  EXPECT_EQ(failed.code(), ErrorCode::WriteFailed);
  // A folder standing where the file goes cannot be replaced; nothing is left beside it.
  QDir().mkpath(dir + QStringLiteral("/taken/inside"));
  EXPECT_EQ(writeFileAtomically(dir + QStringLiteral("/taken"), "x", 0600).code(), ErrorCode::WriteFailed);
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("prefs.plist"), QStringLiteral("taken")}));
}

}  // namespace
