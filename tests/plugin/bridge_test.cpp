// The controller's answers to the interface module, for every kind of document easel holds,
// called through the very pointer the plug-in handed to the (stand-in) module.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "hostsdk/hostsdk.h"
#include "plugin_test_support.h"
#include "test_support.h"

namespace {

using com::Mirrowdale::Quorvelle::IPluginController;
using com::Mirrowdale::Quorvelle::StringHolder;
using plugintest::PluginHost;
namespace fs = std::filesystem;

// The plug-in's controller as the module holds it, once "Do It" has loaded the module.
IPluginController* controllerOf(PluginHost& p) {
  if (p.doIt() != 0 || !p.calls()) return nullptr;
  return p.calls()->controller;
}

// The holder's text, or nullopt for null; the holder is given back at once, as the module does.
std::optional<std::string> take(IPluginController* c, StringHolder* holder) {
  if (!holder) return std::nullopt;
  std::string text = holder->text;
  c->ReleaseString(holder);
  return text;
}

easel::Document* newDocument(easel::Host& host, int bits, easel::ColourMode mode = easel::ColourMode::RGB,
                             int width = 64, int height = 48) {
  easel::NewDocumentSpec spec;
  spec.width = width;
  spec.height = height;
  spec.bitsPerChannel = bits;
  spec.mode = mode;
  auto made = host.documents().create(spec);
  return made ? made.value() : nullptr;
}

// A document that lives in `file` (saved there in place).
easel::Document* savedDocument(easel::Host& host, const fs::path& file, int bits = 8) {
  easel::Document* doc = newDocument(host, bits);
  if (!doc) return nullptr;
  easel::SaveOptions options;
  options.format = easel::SaveFormat::PNG;
  auto saved = easel::saveDocument(*doc, file, options);
  return saved ? doc : nullptr;
}

std::string firstBytes(const fs::path& file, std::size_t n) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

const std::string kJpegMagic("\xFF\xD8\xFF", 3);
const std::string kPngMagic("\x89PNG", 4);

struct DocumentCase {
  const char* name;
  // Makes the document (or none) and answers the path GetDocumentPath must give: a path,
  // "" for a never-saved document, nullopt for null.
  std::function<std::optional<std::string>(easel::Host&, const fs::path& dir)> make;
  bool hasDocument;
  std::optional<int32_t> depthCode;
};

void PrintTo(const DocumentCase& row, std::ostream* os) { *os << row.name; }

class PluginBridgeDocuments : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(PluginBridgeDocuments, AnswersAsTheHostHoldsIt) {
  const DocumentCase& row = GetParam();
  PluginHost p("good");
  IPluginController* c = controllerOf(p);
  ASSERT_NE(c, nullptr);
  const fs::path dir = quorvelle::test::makeTempDir("doc");
  const std::optional<std::string> expectedPath = row.make(p.host(), dir);

  EXPECT_EQ(c->HasOpenDocument(), row.hasDocument);
  EXPECT_EQ(take(c, c->GetDocumentPath()), expectedPath);

  // Callers pre-set their outputs; a failed read must leave them alone.
  double width = -1, height = -1;
  int32_t code = -1;
  easel::Document* doc = p.host().documents().current();
  EXPECT_EQ(c->GetDocumentSize(&width, &height), row.hasDocument);
  EXPECT_EQ(width, doc ? doc->width() : -1);
  EXPECT_EQ(height, doc ? doc->height() : -1);
  EXPECT_EQ(c->GetDocumentDepthCode(&code), row.depthCode.has_value());
  EXPECT_EQ(code, row.depthCode.value_or(-1));
  const std::optional<std::string> title = take(c, c->GetDocumentTitle());
  if (doc) EXPECT_EQ(title, doc->title);
  else EXPECT_EQ(title, std::nullopt);

  c->ReleaseString(nullptr);
  const easel::LeakReport report = p.shutDownAndReport();
  EXPECT_TRUE(report.clean()) << report.text();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PluginBridgeDocuments,
    ::testing::Values(
        DocumentCase{"none", [](easel::Host&, const fs::path&) -> std::optional<std::string> {
                       return std::nullopt;
                     }, false, std::nullopt},
        DocumentCase{"unsaved", [](easel::Host& h, const fs::path&) -> std::optional<std::string> {
                       if (!newDocument(h, 8)) return "creation failed";
                       return std::string();
                     }, true, 3},
        DocumentCase{"saved", [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       const fs::path file = dir / "picture.png";
                       if (!savedDocument(h, file)) return "save failed";
                       return file.string();
                     }, true, 3},
        DocumentCase{"opened", [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       const fs::path file = dir / "opened.png";
                       if (!savedDocument(h, file)) return "save failed";
                       if (!h.documents().open(file)) return "open failed";
                       return file.string();
                     }, true, 3},
        DocumentCase{"file_deleted_after_opening",
                     [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       const fs::path file = dir / "gone.png";
                       if (!savedDocument(h, file) || !h.documents().open(file)) return "setup failed";
                       fs::remove(file);
                       return std::nullopt;
                     }, true, 3},
        DocumentCase{"non_ascii_path",
                     [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       const fs::path folder = dir / "Фото ünï 写真";
                       fs::create_directories(folder);
                       const fs::path file = folder / "été ☀ #1.png";
                       if (!savedDocument(h, file)) return "save failed";
                       return file.string();
                     }, true, 3},
        DocumentCase{"very_long_path",
                     [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       fs::path folder = dir;
                       for (int i = 0; i < 8; ++i) folder /= std::string(200, static_cast<char>('a' + i));
                       fs::create_directories(folder);
                       const fs::path file = folder / (std::string(240, 'z') + ".png");
                       if (!savedDocument(h, file)) return "save failed";
                       return file.string();
                     }, true, 3},
        DocumentCase{"bits_16", [](easel::Host& h, const fs::path& dir) -> std::optional<std::string> {
                       const fs::path file = dir / "deep.png";
                       if (!savedDocument(h, file, 16)) return "save failed";
                       return file.string();
                     }, true, 2},
        DocumentCase{"bits_1", [](easel::Host& h, const fs::path&) -> std::optional<std::string> {
                       if (!newDocument(h, 1, easel::ColourMode::Bitmap)) return "creation failed";
                       return std::string();
                     }, true, 2},
        DocumentCase{"bits_32", [](easel::Host& h, const fs::path&) -> std::optional<std::string> {
                       if (!newDocument(h, 32)) return "creation failed";
                       return std::string();
                     }, true, std::nullopt}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST(PluginBridge, HostVersionMatchesTheHostsPackedProperty) {
  PluginHost p("good");
  IPluginController* c = controllerOf(p);
  ASSERT_NE(c, nullptr);
  int32_t major = -1, minor = -1, fix = -1;
  ASSERT_TRUE(c->GetHostVersion(&major, &minor, &fix));
  EXPECT_GT(major, 0);
  EXPECT_GE(minor, 0);
  EXPECT_GE(fix, 0);
  EXPECT_LE(minor, 255);
  EXPECT_LE(fix, 255);
  EXPECT_FALSE(c->GetHostVersion(&major, nullptr, &fix));
}

TEST(PluginBridge, SavesWriteRealFilesThroughTheHost) {
  PluginHost p("good");
  IPluginController* c = controllerOf(p);
  ASSERT_NE(c, nullptr);
  const fs::path dir = quorvelle::test::makeTempDir("save");
  easel::Document* doc = newDocument(p.host(), 8);
  ASSERT_NE(doc, nullptr);

  // JPEG is always a copy: the document stays unsaved.
  const fs::path jpeg = dir / "copy é.jpg";
  EXPECT_TRUE(c->SaveDocumentAsJPEG(jpeg.string(), 10));
  EXPECT_EQ(firstBytes(jpeg, 3), kJpegMagic);
  EXPECT_FALSE(doc->path.has_value());

  const fs::path pngCopy = dir / "copy.png";
  EXPECT_TRUE(c->SaveDocumentAsPNG(pngCopy.string(), true));
  EXPECT_EQ(firstBytes(pngCopy, 4), kPngMagic);
  EXPECT_FALSE(doc->path.has_value());

  // Without asCopy the host's default applies: the document now lives in the file.
  const fs::path pngInPlace = dir / "in place.png";
  EXPECT_TRUE(c->SaveDocumentAsPNG(pngInPlace.string(), false));
  EXPECT_EQ(firstBytes(pngInPlace, 4), kPngMagic);
  ASSERT_TRUE(doc->path.has_value());
  EXPECT_EQ(fs::path(*doc->path).filename(), pngInPlace.filename());

  const easel::LeakReport report = p.shutDownAndReport();
  EXPECT_TRUE(report.clean()) << report.text();
}

TEST(PluginBridge, RefusedSavesAnswerFalseAndLeaveNothingBehind) {
  PluginHost p("good");
  IPluginController* c = controllerOf(p);
  ASSERT_NE(c, nullptr);
  const fs::path dir = quorvelle::test::makeTempDir("refused");

  EXPECT_FALSE(c->SaveDocumentAsJPEG((dir / "nodoc.jpg").string(), 8)) << "no document";
  ASSERT_NE(newDocument(p.host(), 8), nullptr);
  EXPECT_FALSE(c->SaveDocumentAsJPEG((dir / "missing" / "a.jpg").string(), 8)) << "no folder";
  EXPECT_FALSE(c->SaveDocumentAsPNG("", true)) << "no path";
  EXPECT_FALSE(c->SaveDocumentAsJPEG((dir / "q.jpg").string(), 13)) << "quality beyond the host's scale";
  p.host().faults().saveFailureCode = HOST_ERR_IO;
  EXPECT_FALSE(c->SaveDocumentAsPNG((dir / "failing.png").string(), true));
  EXPECT_TRUE(fs::is_empty(dir));

  const easel::LeakReport report = p.shutDownAndReport();
  EXPECT_TRUE(report.clean()) << report.text();
}

TEST(PluginBridge, ASuiteTheHostWithholdsGivesFailureValuesNotExceptions) {
  // Which answers still work depends on which suites each one needs.
  struct Row {
    const char* suite;
    bool hasDocument;
    bool path;
    bool title;
    bool sizeAndVersion;
    bool jpeg;
  };
  const Row rows[] = {
      {HOST_REFERENCE_SUITE_NAME, false, false, true, true, true},
      {HOST_DESCRIPTOR_SUITE_NAME, false, false, true, true, false},
      {HOST_PROPERTY_SUITE_NAME, true, true, false, false, true},
      {HOST_HANDLE_SUITE_NAME, true, false, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.suite);
    easel::Faults faults;
    faults.missingSuites.insert(row.suite);
    PluginHost p("good", faults);
    const fs::path dir = quorvelle::test::makeTempDir("withheld");
    ASSERT_NE(savedDocument(p.host(), dir / "doc.png"), nullptr);
    IPluginController* c = controllerOf(p);
    ASSERT_NE(c, nullptr);

    EXPECT_EQ(p.calls()->hadDocument, row.hasDocument) << "asked by the module inside showWindow";
    EXPECT_EQ(c->HasOpenDocument(), row.hasDocument);
    EXPECT_EQ(take(c, c->GetDocumentPath()).has_value(), row.path);
    EXPECT_EQ(take(c, c->GetDocumentTitle()).has_value(), row.title);
    double w = 0, h = 0;
    int32_t a = 0, b = 0, f = 0;
    EXPECT_EQ(c->GetDocumentSize(&w, &h), row.sizeAndVersion);
    EXPECT_EQ(c->GetHostVersion(&a, &b, &f), row.sizeAndVersion);
    EXPECT_EQ(c->SaveDocumentAsJPEG((dir / "x.jpg").string(), 8), row.jpeg);
    const easel::LeakReport report = p.shutDownAndReport();
    EXPECT_TRUE(report.clean()) << report.text();
  }
}

}  // namespace
