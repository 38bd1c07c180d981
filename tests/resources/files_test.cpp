// The staged Resources folder: laid out so the package's resource lookup finds every
// resource by name and type, with an icon that decodes and a help document that is a
// real, multi-page PDF.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quorvelle/cf/bundle.h"
#include "resource_paths.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

QGuiApplication& app() { return quorvelle::test::application<QGuiApplication>("resources-files-test"); }

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ResourcesStaging, ThePackageLookupFindsEveryResourceByNameAndType) {
  // A package whose Resources folder is the staged one, as the module's bundle will have.
  const fs::path package = quorvelle::test::makeTempDir("pkg") / "QuorvelleUI.bundle";
  fs::create_directories(package / "Contents");
  fs::create_directory_symlink(quorvelle::test::stagedResources().toStdString(),
                               package / "Contents" / "Resources");
  std::ofstream(package / "Contents" / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.mirrowdale.quorvelle.ui.test</string>"
         "</dict></plist>\n";
  auto bundle = quorvelle::cf::Bundle::create(package);
  ASSERT_TRUE(bundle.ok());

  struct Lookup {
    const char* name;
    const char* type;
  };
  std::vector<Lookup> lookups = {
      {"QuorvelleUI", "nib"}, {"Localizable", "strings"}, {"icon", "icns"}, {"QuorvelleHelp.pdf", ""}};
  if (fs::exists(quorvelle::test::resourceSources().toStdString() + "/Defaults.plist"))
    lookups.push_back({"Defaults", "plist"});
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(std::string(l.name) + " / " + l.type);
    EXPECT_TRUE(bundle.value()->resourcePath(l.name, l.type).has_value());
  }

  // One .ui per top-level window, nothing else in the description.
  const auto nib = bundle.value()->resourcePath("QuorvelleUI", "nib");
  ASSERT_TRUE(nib.has_value());
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(*nib)) files.insert(entry.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"AboutBox.ui", "AddNewPhotosetWindow.ui", "ApplicationKeyWindow.ui",
                                          "ProgressWindow.ui", "SwitchUserWindow.ui", "UploadWindow.ui",
                                          "VerifierWindow.ui"}));
}

TEST(ResourcesIcon, TheIcnsFileDecodesToADrawnSquareIcon) {
  app();
  QImageReader reader(quorvelle::test::stagedResource("icon.icns"));
  EXPECT_EQ(reader.format(), QByteArray("icns"));
  const QImage icon = reader.read();
  ASSERT_FALSE(icon.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(icon.width(), icon.height());
  EXPECT_GE(icon.width(), 128);
  // Something is drawn: transparent corners, an opaque middle, several colours.
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); y += 16)
    for (int x = 0; x < icon.width(); x += 16) colours.insert(icon.pixel(x, y));
  EXPECT_GT(colours.size(), 8);
}

// Each language's help, as the help button opens it.
TEST(ResourcesHelp, EachLanguagesHelpIsACompleteMultiPagePdf) {
  for (const char* language : {"en", "de", "fr", "ja"}) {
    SCOPED_TRACE(language);
    const QString path = quorvelle::test::stagedResource(language) + QStringLiteral(".lproj/QuorvelleHelp.pdf");
    const QByteArray pdf = readAll(path);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF-1."));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_GT(pdf.size(), 20 * 1024);
    // Page objects, not the page tree ("/Type /Pages").
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    const auto pages = page.globalMatch(QString::fromLatin1(pdf));
    int count = 0;
    for (auto it = pages; it.hasNext(); it.next()) ++count;
    EXPECT_GE(count, 3);
  }
}

// Japanese text needs a font with its glyphs inside the document, or a reader without one
// shows boxes.
TEST(ResourcesHelp, TheJapaneseHelpEmbedsAJapaneseFont) {
  const std::string pdf = quorvelle::test::stagedResource("ja.lproj/QuorvelleHelp.pdf").toStdString();
  const std::string fonts = quorvelle::test::commandOutput("pdffonts '" + pdf + "' 2>&1");
  // Columns: name, type, encoding, emb, sub, uni, object ID.
  bool cjkEmbedded = false;
  std::istringstream lines(fonts);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CJK") == std::string::npos) continue;
    std::istringstream columns(line);
    std::vector<std::string> words;
    for (std::string w; columns >> w;) words.push_back(w);
    if (words.size() >= 5 && words[words.size() - 5] == "yes") cjkEmbedded = true;
  }
  EXPECT_TRUE(cjkEmbedded) << fonts;
}

// Japanese sets no space between words: a line break of the source between two Japanese
// characters (tags aside) reads as a space in the middle of a sentence once rendered.
TEST(ResourcesHelp, TheJapaneseSourceBreaksNoLineBetweenJapaneseCharacters) {
  const QString html = QString::fromUtf8(readAll(quorvelle::test::resourceSources() +
                                                  QStringLiteral("/help/QuorvelleHelp.ja.html")));
  ASSERT_FALSE(html.isEmpty());
  static const QRegularExpression broken(QStringLiteral(
      "[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}](?:</?(?:b|i|tt|span)[^>]*>)*\\n[ \\t]*"
      "(?:</?(?:b|i|tt|span)[^>]*>)*[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
  const QRegularExpressionMatch match = broken.match(html);
  EXPECT_FALSE(match.hasMatch()) << match.captured().toStdString();
}

TEST(ResourcesHelp, TheHelpSourceCoversWhatUsersAsk) {
  const QString html = QString::fromUtf8(readAll(quorvelle::test::resourceSources() +
                                                  QStringLiteral("/help/QuorvelleHelp.html")));
  ASSERT_FALSE(html.isEmpty());
  EXPECT_TRUE(html.contains(QStringLiteral("<title>Quorvelle Help</title>")));
  for (const char* topic : {"Signing in to Flickr", "Describing the photo", "Photosets", "JPEG", "PNG",
                            "Longest side", "limits", "Messages and what to do", "token"}) {
    SCOPED_TRACE(topic);
    EXPECT_TRUE(html.contains(QString::fromUtf8(topic)));
  }
}

}  // namespace
