// The FileManager's judgement of the copy, where the copy goes, how the runner is started,
// and what happens when nobody waits for the result. A stand-in runner (fixtures/
// fake_runner.sh) plays the faults the real runner and host cannot be made to show.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <sys/stat.h>

#include <memory>

#include "conversion_test_support.h"
#include "quorvelle/appkit/main_queue.h"
#include "quorvelle/appkit/modal.h"
#include "quorvelle/conversion/file_manager.h"
#include "quorvelle/conversion/script_runner.h"
#include "test_support.h"

namespace {

using namespace com::Mirrowdale::Quorvelle;
using namespace conversion_test;

class ConversionFileManager : public ::testing::Test {
 protected:
  void SetUp() override {
    qtApplication();
    tmp_ = QFile::decodeName(qgetenv("TMPDIR"));
    setEnv("QUORVELLE_OSASCRIPT", QStringLiteral(CONVERSION_FAKE_RUNNER));
    go_ = QString::fromStdString((quorvelle::test::makeTempDir("go") / "go").string());
    setEnv("CONVERSION_FAKE_GO", go_);
    controller_.path = "/Volumes/Work/Beach.psd";
    controller_.size = {{3000, 2000}};
  }
  void TearDown() override {
    for (const char* name : {"QUORVELLE_OSASCRIPT", "CONVERSION_FAKE_MODE", "CONVERSION_FAKE_GO",
                             "CONVERSION_FAKE_ENV_LOG", "CONVERSION_FAKE_ARGS_LOG", "CONVERSION_FAKE_LINK_TARGET",
                             "CONVERSION_FAKE_ORDER_LOG"})
      setEnv(name, QString());
  }
  // Private output folders currently in the temporary folder.
  QStringList outputFolders() const {
    return QDir(tmp_).entryList({QStringLiteral("Quorvelle-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  void release() { QFile(go_).open(QIODevice::WriteOnly); }

  QString tmp_, go_;
  FixedController controller_;
};

TEST_F(ConversionFileManager, OnlyANonEmptyRegularFileFromASuccessfulRunCounts) {
  const QString target = QString::fromStdString((quorvelle::test::makeTempDir("elsewhere") / "target.jpg").string());
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("someone else's picture");
  }
  setEnv("CONVERSION_FAKE_LINK_TARGET", target);
  struct Case {
    const char* mode;
    bool result;
  } cases[] = {
      {"write", true},          {"empty", false},  {"write-then-fail", false}, {"write-then-crash", false},
      {"nothing", false},       {"folder", false}, {"link", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    setEnv("CONVERSION_FAKE_MODE", QString::fromLatin1(c.mode));
    RecordingDelegate delegate;
    {
      FileManager manager(&controller_);
      manager.setDelegate(&delegate);
      manager.convert();
      EXPECT_TRUE(delegate.calls.empty()) << "convert returns before the result";
      ASSERT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
      ASSERT_EQ(delegate.calls.size(), 1u);
      EXPECT_EQ(delegate.calls[0].result, c.result);
      const QString path = *manager.convertedFilePath();
      const bool regularLeftOver = QFileInfo(path).isFile() && !QFileInfo(path).isSymLink();
      // A failed copy that is a regular file is gone before anyone could upload it.
      EXPECT_EQ(regularLeftOver, c.result);
      manager.removeConvertedFile();
      EXPECT_FALSE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
      // Only regular files are deleted; what the stand-in left in their place goes here.
      if (exists(folderOf(path))) QDir(folderOf(path)).removeRecursively();
    }
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("someone else's picture")) << "nothing is written through a link";
  }
}

TEST_F(ConversionFileManager, EachExportWritesIntoAFreshPrivateFolder) {
  // The user's own file of the same name in the temporary folder is never touched.
  const QString own = tmp_ + QStringLiteral("/Beach.jpg");
  {
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
  }
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("write"));
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  manager.convert();
  ASSERT_TRUE(processEventsUntil([&] { return delegate.calls.size() == 1; }));
  const QString first = *manager.convertedFilePath();
  EXPECT_TRUE(delegate.calls[0].result);
  EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Beach.jpg"));
  const QString folder = folderOf(first);
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(tmp_).absoluteFilePath());
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  manager.setConvertToPNG();
  manager.convert();  // starting over removes the previous copy and its folder
  EXPECT_FALSE(exists(folder));
  ASSERT_TRUE(processEventsUntil([&] { return delegate.calls.size() == 2; }));
  const QString second = *manager.convertedFilePath();
  EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("Beach.png"));
  EXPECT_NE(folderOf(second), folder);
  EXPECT_TRUE(delegate.calls[1].result);

  manager.removeConvertedFile();
  EXPECT_FALSE(exists(second));
  EXPECT_FALSE(exists(folderOf(second)));
  EXPECT_TRUE(outputFolders().isEmpty());
  QFile f(own);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("mine"));
}

TEST_F(ConversionFileManager, RunnerIsFoundAndGetsTheScriptAndItsEnvironment) {
  // Where the runner comes from.
  setEnv("QUORVELLE_OSASCRIPT", QStringLiteral("/opt/runner"));
  EXPECT_EQ(scriptRunnerPath(), QStringLiteral("/opt/runner"));
  setEnv("QUORVELLE_OSASCRIPT", QString());
  const QByteArray savedPath = qgetenv("PATH");
  const QString bin = QString::fromStdString(quorvelle::test::makeTempDir("bin").string());
  QFile::copy(QStringLiteral(CONVERSION_FAKE_RUNNER), bin + QStringLiteral("/osascript"));
  setEnv("PATH", bin);
  const QString expected =
      QFileInfo(QStringLiteral("/usr/bin/osascript")).isExecutable() ? QStringLiteral("/usr/bin/osascript") : bin + QStringLiteral("/osascript");
  EXPECT_EQ(scriptRunnerPath(), expected);
  ::setenv("PATH", savedPath.constData(), 1);

  // The environment: a changed copy.
  QProcessEnvironment base;
  base.insert(QStringLiteral("LANG"), QStringLiteral("C"));
  base.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("POSIX"));
  base.insert(QStringLiteral("KEEP"), QStringLiteral("me"));
  const QProcessEnvironment env = scriptRunnerEnvironment(base);
  EXPECT_EQ(env.value(QStringLiteral("NSUnbufferedIO")), QStringLiteral("YES"));
  EXPECT_EQ(env.value(QStringLiteral("LANG")), QStringLiteral("en_US.UTF-8"));
  EXPECT_EQ(env.value(QStringLiteral("LC_CTYPE")), QStringLiteral("en_US.UTF-8"));
  EXPECT_EQ(env.value(QStringLiteral("KEEP")), QStringLiteral("me"));
  EXPECT_EQ(base.value(QStringLiteral("LANG")), QStringLiteral("C"));

  // What the child really gets.
  setEnv("QUORVELLE_OSASCRIPT", QStringLiteral(CONVERSION_FAKE_RUNNER));
  const auto logs = quorvelle::test::makeTempDir("logs");
  setEnv("CONVERSION_FAKE_ENV_LOG", QString::fromStdString((logs / "env").string()));
  setEnv("CONVERSION_FAKE_ARGS_LOG", QString::fromStdString((logs / "args").string()));
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("write"));
  const QByteArray savedLang = qgetenv("LANG");
  const bool hadLang = qEnvironmentVariableIsSet("LANG");
  ::setenv("LANG", "C", 1);
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  manager.convert();
  ASSERT_TRUE(processEventsUntil([&] { return delegate.calls.size() == 1; }));
  if (hadLang) ::setenv("LANG", savedLang.constData(), 1);
  else ::unsetenv("LANG");
  QFile envLog(QString::fromStdString((logs / "env").string()));
  ASSERT_TRUE(envLog.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = envLog.readAll().split('\n');
  EXPECT_TRUE(lines.contains("NSUnbufferedIO=YES"));
  EXPECT_TRUE(lines.contains("LANG=en_US.UTF-8"));
  EXPECT_TRUE(lines.contains("LC_CTYPE=en_US.UTF-8"));
  EXPECT_FALSE(lines.contains("LANG=C"));
  QFile argsLog(QString::fromStdString((logs / "args").string()));
  ASSERT_TRUE(argsLog.open(QIODevice::ReadOnly));
  EXPECT_EQ(argsLog.readAll(), QByteArray("-e\n"));
  EXPECT_TRUE(delegate.calls[0].result) << "the whole script arrived as one argument with its path";
}

TEST_F(ConversionFileManager, RunnerThatCannotStartReportsFalseLaterAndLeavesNothing) {
  setEnv("QUORVELLE_OSASCRIPT", QStringLiteral("/nonexistent/osascript"));
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  manager.convert();
  EXPECT_TRUE(delegate.calls.empty());
  ASSERT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
  ASSERT_EQ(delegate.calls.size(), 1u);
  EXPECT_FALSE(delegate.calls[0].result);
  EXPECT_FALSE(manager.isConverting());
  EXPECT_TRUE(outputFolders().isEmpty());
}

TEST_F(ConversionFileManager, ConvertEndsTheRunningModalLoopBeforeTheRunnerStarts) {
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("write"));
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  QWidget window;
  int depthAtResult = -1;
  delegate.then = [&](FileManager&) { depthAtResult = quorvelle::appkit::Modal::depth(); };
  quorvelle::appkit::postToMainQueue([&] { manager.convert(); });
  EXPECT_EQ(quorvelle::appkit::Modal::runForWindow(&window), quorvelle::appkit::Modal::Stopped);
  ASSERT_TRUE(processEventsUntil([&] { return delegate.calls.size() == 1; }));
  EXPECT_TRUE(delegate.calls[0].result);
  EXPECT_EQ(depthAtResult, 0);
}

TEST_F(ConversionFileManager, DelegateMayDestroyTheManagerWhileHearingTheResult) {
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("write"));
  RecordingDelegate delegate;
  auto manager = std::make_unique<FileManager>(&controller_);
  manager->setDelegate(&delegate);
  QString path;
  delegate.then = [&](FileManager& m) {
    path = *m.convertedFilePath();
    manager.reset();
  };
  manager->convert();
  ASSERT_TRUE(processEventsUntil([&] { return !manager; }));
  EXPECT_TRUE(delegate.calls[0].result);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(outputFolders().isEmpty());
}

TEST_F(ConversionFileManager, WithoutADelegateOrAManagerTheCopyIsStillRemovedWhenTheChildEnds) {
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("wait"));
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "manager destroyed while the child runs" : "delegate cleared (cancel)");
    QFile::remove(go_);
    RecordingDelegate delegate;
    auto manager = std::make_unique<FileManager>(&controller_);
    manager->setDelegate(&delegate);
    manager->convert();
    const QString path = *manager->convertedFilePath();
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(path).size() > 0; }));
    if (destroy) manager.reset();
    else manager->setDelegate(nullptr);
    EXPECT_TRUE(exists(path)) << "the child still runs and may still write";
    release();
    ASSERT_TRUE(processEventsUntil([&] { return !exists(folderOf(path)); }));
    EXPECT_TRUE(delegate.calls.empty());
    if (manager) {
      EXPECT_FALSE(manager->isConverting());
    }
  }
}

// Two scripts at once would share the host's current document, so a conversion started while
// an earlier one's child still runs (here: of a FileManager already gone) waits for it.
TEST_F(ConversionFileManager, NextConversionStartsOnlyAfterTheEarlierChildEnded) {
  setEnv("CONVERSION_FAKE_MODE", QStringLiteral("wait"));
  const QString order = QString::fromStdString((quorvelle::test::makeTempDir("order") / "log").string());
  setEnv("CONVERSION_FAKE_ORDER_LOG", order);
  auto earlier = std::make_unique<FileManager>(&controller_);
  earlier->convert();
  const QString first = *earlier->convertedFilePath();
  ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(first).size() > 0; }));
  earlier.reset();

  RecordingDelegate delegate;
  FileManager next(&controller_);
  next.setDelegate(&delegate);
  next.setConvertToPNG();
  next.convert();
  const QString second = *next.convertedFilePath();
  EXPECT_TRUE(next.isConverting());
  // Gives a runner started too early the time to show itself in the log (it never should:
  // this wait normally runs out, and only the order below is checked).
  auto readLog = [&] {
    QFile f(order);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  processEventsUntil([&] { return readLog().contains(second); }, 2);
  release();
  ASSERT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
  EXPECT_TRUE(delegate.calls[0].result);
  EXPECT_EQ(readLog(), QStringLiteral("start %1\nend %1\nstart %2\nend %2\n").arg(first, second));
}

}  // namespace
