// The FileManager against the real pieces: an `easel --headless` child holding real
// documents and the real runner, the copies checked with libvips. The plug-in controller is a
// fixed one: the script talks to the easel child, a separate process, so the controller only
// has to report that child's document path and size.
#include <gtest/gtest.h>

#include <vips/vips8>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>

#include "conversion_test_support.h"
#include "easel_child.h"
#include "quorvelle/appkit/task.h"
#include "quorvelle/conversion/file_manager.h"
#include "test_support.h"

namespace {

using namespace com::Mirrowdale::Quorvelle;
using namespace conversion_test;
using vips::VImage;

// A generated document file and its pixel size, which controllerFor reports to the manager.
struct Doc {
  QString file;
  int width = 0, height = 0;
};

// Makes three bands: Gaussian noise around 128, a horizontal ramp from 0 toward 255, and the
// average of the two. The result is cast to 8 bits and tagged sRGB, so the encoders see varied,
// non-flat content.
VImage noisyRGB(int w, int h) {
  VImage n = VImage::gaussnoise(w, h, VImage::option()->set("mean", 128.0)->set("sigma", 40.0));
  VImage gradient = VImage::xyz(w, h)[0] * (255.0 / w);
  return n.bandjoin(gradient).bandjoin((n + gradient) / 2).cast(VIPS_FORMAT_UCHAR).copy(
      VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// SHA-256 of the whole file, or empty when it cannot be read; used to show that the original is
// left unchanged.
QByteArray digest(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ConversionWithEasel : public ::testing::Test {
 protected:
  // Writes the documents once for the whole suite: an 8-bit RGB JPEG, a 16-bit RGB PNG
  // (multiplying by 257 spreads 0–255 over the 16-bit range), a CMYK TIFF, a one-band grey PNG,
  // and a PNG whose name has quotes and a backslash. The map lives on the heap so it outlives each
  // test, and TearDownTestSuite deletes it.
  static void SetUpTestSuite() {
    if (VIPS_INIT("conversion-test")) FAIL() << "libvips did not start";
    const auto dir = quorvelle::test::makeTempDir("docs");
    docs_ = new std::map<std::string, Doc>;
    auto add = [&](const std::string& key, const char* name, const VImage& image) {
      const std::string file = (dir / name).string();
      image.write_to_file(file.c_str());
      (*docs_)[key] = {QString::fromStdString(file), image.width(), image.height()};
    };
    add("rgb8", "Beach.final.jpg", noisyRGB(600, 400));
    add("rgb16", "Deep.png",
        (noisyRGB(400, 600).cast(VIPS_FORMAT_USHORT) * 257)
            .cast(VIPS_FORMAT_USHORT)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)));
    add("cmyk", "Print.tif", noisyRGB(600, 400).icc_export(VImage::option()->set("output_profile", "cmyk")));
    add("grey", "Grey.png",
        noisyRGB(500, 500)[0].copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)));
    add("odd name", "say \"hi\" \\ Strand \xC3\xBC.png", noisyRGB(300, 200));
  }
  static void TearDownTestSuite() { delete docs_; }

  void SetUp() override {
    qtApplication();
    // QUORVELLE_OSASCRIPT points the manager at the real runner. TMPDIR is the folder where the
    // tests expect output folders named Quorvelle-*.
    setEnv("QUORVELLE_OSASCRIPT", realRunner());
    tmp_ = QFile::decodeName(qgetenv("TMPDIR"));
  }
  void TearDown() override { setEnv("QUORVELLE_OSASCRIPT", QString()); }

  FixedController controllerFor(const Doc& doc) {
    FixedController c;
    c.path = doc.file.toStdString();
    c.size = {{double(doc.width), double(doc.height)}};
    return c;
  }
  QStringList outputFolders() const {
    return QDir(tmp_).entryList({QStringLiteral("Quorvelle-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  }
  // Runs one conversion to its end and returns what the delegate heard.
  RecordingDelegate::Call convertOnce(FileManager& manager) {
    // The delegate lives on this stack frame, so it is detached before returning. If nothing was
    // heard, a null call with result false and no path is returned, so the caller's assertions
    // fail instead of reading an empty vector.
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);
    manager.convert();
    EXPECT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
    manager.setDelegate(nullptr);
    return delegate.calls.empty() ? RecordingDelegate::Call{nullptr, false, std::nullopt, false} : delegate.calls[0];
  }

  static std::map<std::string, Doc>* docs_;
  QString tmp_;
};

std::map<std::string, Doc>* ConversionWithEasel::docs_ = nullptr;

// Each case opens its document in a fresh easel child. The copy must decode as 8-bit, three-band
// sRGB in the chosen format at the expected size, and carry the document's name with the new
// extension; for example, rgb16 at 400 x 600 with a limit of 300 becomes 200 x 300.
TEST_F(ConversionWithEasel, EveryDocumentKindBecomesAn8BitRGBCopyAndTheOriginalStaysAsItWas) {
  struct Case {
    const char* doc;
    bool jpeg;
    std::uint32_t limit;
    int width, height;  // of the copy
    const char* name;   // of the copy
  } cases[] = {
      {"rgb8", true, 0, 600, 400, "Beach.final.jpg"},
      {"rgb8", false, 300, 300, 200, "Beach.final.png"},
      {"rgb16", true, 300, 200, 300, "Deep.jpg"},
      {"rgb16", false, 0, 400, 600, "Deep.png"},
      {"cmyk", true, 600, 600, 400, "Print.jpg"},
      {"grey", false, 250, 250, 250, "Grey.png"},
      {"odd name", true, 0, 300, 200, "say \"hi\" \\ Strand \xC3\xBC.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.doc) + (c.jpeg ? " jpeg " : " png ") + std::to_string(c.limit));
    const Doc& doc = docs_->at(c.doc);
    const QByteArray before = digest(doc.file);
    EaselChild easel({doc.file});
    ASSERT_TRUE(easel.ready()) << easel.log().toStdString();
    const QString title = askHost(QStringLiteral("name of current document"));
    FixedController controller = controllerFor(doc);
    FileManager manager(&controller);
    if (c.limit) manager.setLimitSize(c.limit);
    if (!c.jpeg) manager.setConvertToPNG();
    const auto call = convertOnce(manager);
    ASSERT_TRUE(call.result) << easel.log().toStdString();
    ASSERT_TRUE(call.path);
    EXPECT_EQ(QFileInfo(*call.path).fileName(), QString::fromUtf8(c.name));

    VImage out = VImage::new_from_file(call.path->toUtf8().constData());
    EXPECT_STREQ(out.get_string("vips-loader"), c.jpeg ? "jpegload" : "pngload");
    EXPECT_EQ(out.width(), c.width);
    EXPECT_EQ(out.height(), c.height);
    EXPECT_EQ(out.format(), VIPS_FORMAT_UCHAR);
    EXPECT_EQ(out.bands(), 3);
    EXPECT_EQ(out.interpretation(), VIPS_INTERPRETATION_sRGB);

    // After the conversion the host must hold exactly one document under its old title, showing
    // the duplicate was closed and the original stayed current.
    EXPECT_EQ(askHost(QStringLiteral("count documents")), QStringLiteral("1")) << "the duplicate is closed";
    EXPECT_EQ(askHost(QStringLiteral("name of current document")), title);
    EXPECT_EQ(digest(doc.file), before);
    // Removing the copy must also remove its output folder, which is why no Quorvelle-* folder may
    // remain.
    manager.removeConvertedFile();
    EXPECT_FALSE(exists(*call.path));
    EXPECT_TRUE(outputFolders().isEmpty());
  }
}

// A failing save and a host with no document must both report false with a path set but no file
// left behind. The easel flags make the save fail. documentsAfter is how many documents the host
// should hold afterwards, which shows that the duplicate was closed.
TEST_F(ConversionWithEasel, FailuresGiveFalseLeaveNoFileAndNoDuplicate) {
  const Doc& doc = docs_->at("rgb8");
  struct Case {
    const char* name;
    QStringList documents;
    QStringList arguments;
    int documentsAfter;
  } cases[] = {
      {"the host's save fails", {doc.file}, {QStringLiteral("--fail-save"), QStringLiteral("-5000")}, 1},
      {"no document in the host", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EaselChild easel(c.documents, c.arguments);
    ASSERT_TRUE(easel.ready()) << easel.log().toStdString();
    FixedController controller = controllerFor(doc);
    FileManager manager(&controller);
    const auto call = convertOnce(manager);
    EXPECT_FALSE(call.result);
    ASSERT_TRUE(call.path);
    EXPECT_FALSE(call.fileExisted) << "the empty file the script made is gone before the delegate hears";
    EXPECT_TRUE(outputFolders().isEmpty());
    EXPECT_EQ(askHost(QStringLiteral("count documents")), QString::number(c.documentsAfter));
  }
  // No host at all: the script fails at its tell block.
  FixedController controller = controllerFor(doc);
  FileManager manager(&controller);
  EXPECT_FALSE(convertOnce(manager).result);
  EXPECT_TRUE(outputFolders().isEmpty());
}

// With no size the manager assumes 600 x 600, which is within the limit of 800, so no resize runs
// and the 600 x 400 document comes out at full size. With no path, the copy is named Picture.
TEST_F(ConversionWithEasel, NoPathAndNoSizeGiveAFullSizePicture) {
  const Doc& doc = docs_->at("rgb8");
  EaselChild easel({doc.file});
  ASSERT_TRUE(easel.ready()) << easel.log().toStdString();
  FixedController controller;  // neither path nor size: 600 x 600 assumed, named Picture
  FileManager manager(&controller);
  manager.setLimitSize(800);
  const auto call = convertOnce(manager);
  ASSERT_TRUE(call.result);
  EXPECT_EQ(QFileInfo(*call.path).fileName(), QStringLiteral("Picture.jpg"));
  VImage out = VImage::new_from_file(call.path->toUtf8().constData());
  EXPECT_EQ(out.width(), 600);
  EXPECT_EQ(out.height(), 400);
}

// A slow save keeps the child running long enough to act while it runs.
class ConversionWhileTheChildRuns : public ConversionWithEasel {
 protected:
  void SetUp() override {
    ConversionWithEasel::SetUp();
    // Each test in this fixture gets an easel child whose saves are slowed by --slow-save, so
    // there is time to act while the script is still running.
    easel_ = std::make_unique<EaselChild>(QStringList{docs_->at("rgb8").file},
                                          QStringList{QStringLiteral("--slow-save"), QStringLiteral("1500")});
    ASSERT_TRUE(easel_->ready()) << easel_->log().toStdString();
    controller_ = controllerFor(docs_->at("rgb8"));
  }
  // Waits until the script has made the (still empty) output file.
  void waitForEmptyFile(const QString& path) { ASSERT_TRUE(processEventsUntil([&] { return exists(path); })); }

  std::unique_ptr<EaselChild> easel_;
  FixedController controller_;
};

// A different Task ending through the shared TaskCenter must not be taken as this conversion's
// end. The delegate stays silent and the manager keeps converting until its own child finishes,
// and then it reports exactly once.
TEST_F(ConversionWhileTheChildRuns, AnotherChildsEndIsIgnored) {
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  manager.convert();
  // convertedFilePath is set as soon as convert starts, before the file exists, so the test can
  // wait for the file to appear.
  waitForEmptyFile(*manager.convertedFilePath());

  quorvelle::appkit::Task other;
  other.setProgram(QStringLiteral("/bin/sh"));
  other.setArguments({QStringLiteral("-c"), QStringLiteral("exit 0")});
  bool otherEnded = false;
  auto c = QObject::connect(&quorvelle::appkit::TaskCenter::instance(), &quorvelle::appkit::TaskCenter::taskDidTerminate,
                            [&](quorvelle::appkit::Task* t) { otherEnded |= t == &other; });
  ASSERT_TRUE(other.launch().ok());
  ASSERT_TRUE(processEventsUntil([&] { return otherEnded; }));
  QObject::disconnect(c);
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_TRUE(manager.isConverting());

  ASSERT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
  EXPECT_EQ(delegate.calls.size(), 1u);
  EXPECT_TRUE(delegate.calls[0].result);
}

// A second convert while the first is running gives a new output folder. Only the second
// conversion is reported, and the first folder is deleted once its child ends. The second
// conversion has no limit, so its PNG is the full 600 x 400.
TEST_F(ConversionWhileTheChildRuns, SecondConvertReportsOnlyTheSecondChild) {
  RecordingDelegate delegate;
  FileManager manager(&controller_);
  manager.setDelegate(&delegate);
  manager.setLimitSize(300);
  manager.convert();
  const QString first = *manager.convertedFilePath();
  waitForEmptyFile(first);
  // The second script starts once the first has ended; run beside it, it would copy or lose
  // the first one's (scaled) duplicate, the current document of the host by then.
  manager.setLimitSize(0);
  manager.setConvertToPNG();
  manager.convert();
  const QString second = *manager.convertedFilePath();
  // Separate folders keep the first copy's cleanup from touching the second copy.
  EXPECT_NE(folderOf(first), folderOf(second));
  ASSERT_TRUE(processEventsUntil([&] { return !delegate.calls.empty(); }));
  ASSERT_TRUE(processEventsUntil([&] { return !exists(folderOf(first)); })) << "the first copy is removed when its child ends";
  EXPECT_EQ(delegate.calls.size(), 1u);
  EXPECT_EQ(delegate.calls[0].path, second);
  EXPECT_TRUE(delegate.calls[0].result);
  EXPECT_TRUE(delegate.calls[0].fileExisted);
  VImage out = VImage::new_from_file(second.toUtf8().constData());
  EXPECT_EQ(out.width(), 600);
  EXPECT_EQ(out.height(), 400);
  manager.removeConvertedFile();
  EXPECT_TRUE(outputFolders().isEmpty());
  EXPECT_EQ(askHost(QStringLiteral("count documents")), QStringLiteral("1"));
}

// Dropping the delegate (the cancelled case) and destroying the manager must both end with the
// copy's folder removed once the child finishes. In both cases the delegate hears nothing and the
// host is left holding only the original.
TEST_F(ConversionWhileTheChildRuns, CopyIsRemovedAfterCancelAndAfterDestruction) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
    RecordingDelegate delegate;
    auto manager = std::make_unique<FileManager>(&controller_);
    manager->setDelegate(&delegate);
    manager->convert();
    const QString path = *manager->convertedFilePath();
    waitForEmptyFile(path);
    if (destroy) manager.reset();
    else manager->setDelegate(nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !exists(folderOf(path)); }));
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_EQ(askHost(QStringLiteral("count documents")), QStringLiteral("1"));
  }
}

}  // namespace
