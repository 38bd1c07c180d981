// The script text a FileManager composes: resize lines, quality, names, escaping, locale.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conversion_test_support.h"
#include "quorvelle/conversion/conversion_script.h"
#include "quorvelle/conversion/file_manager.h"
#include "test_support.h"

namespace {

using namespace com::Mirrowdale::Quorvelle;
using conversion_test::FixedController;

// Returns the first line that mentions a resize, with its leading space trimmed, or an empty
// string when the script has no resize step; the cases below write that as "".
QString resizeLine(const QString& script) {
  for (const QString& line : script.split(u'\n'))
    if (line.contains(QStringLiteral("resize image"))) return line.trimmed();
  return {};
}

// Takes the text between quality: and the next closing brace, where 8 is the length of quality:. A
// script with no quality option, such as a PNG one, gives an empty string.
QString qualityOf(const QString& script) {
  const qsizetype at = script.indexOf(QStringLiteral("quality:"));
  if (at < 0) return {};
  return script.mid(at + 8, script.indexOf(u'}', at) - at - 8);
}

// When there is no newline, indexOf gives -1 and left returns the whole text.
QString firstLine(const QString& script) { return script.left(script.indexOf(u'\n')); }

TEST(ConversionScript, WholeTextForAScaledJPEGAndAFullSizePNG) {
  FixedController controller;
  controller.size = {{3000, 2000}};
  FileManager jpeg(&controller);
  jpeg.setLimitSize(1600);
  jpeg.setConvertToJPEGWithQuality(8);
  const QString prefix = QStringLiteral(
      "set filePosix to \"/t/Picture.jpg\"\n"
      "set theFile to POSIX file filePosix\n"
      "set fileRef to open for access theFile\n"
      "close access fileRef\n"
      "tell application \"Adobe Photoshop CS3\"\n"
      " set docRef to duplicate current document\n"
      " try\n");
  const QString modes = QStringLiteral(
      " if (mode of docRef is not RGB) then\n"
      "\t\tchange mode docRef to RGB\n"
      " end if\n"
      " if (bits per channel of docRef is sixteen) then\n"
      "\t\tset bits per channel of docRef to eight\n"
      " end if\n");
  const QString tail = QStringLiteral(
      " close docRef without saving\n"
      " on error errorText number errorNumber\n"
      "\t\ttry\n"
      "\t\t\tclose docRef without saving\n"
      "\t\tend try\n"
      "\t\terror errorText number errorNumber\n"
      " end try\n"
      "end tell\n");
  EXPECT_EQ(jpeg.composeScript(QStringLiteral("/t/Picture.jpg")),
            prefix + QStringLiteral(" resize image docRef width 1600.000000 as pixels height 1066.666667 as pixels\n") +
                modes +
                QStringLiteral(" save docRef in file theFile as JPEG copying {1} appending lowercase extension with "
                               "options {class:JPEG save options, matte:none, embed color profile:1, quality:8}\n") +
                tail);

  FileManager png(&controller);
  png.setConvertToPNG();
  QString expected = prefix;
  // The PNG prefix differs only in the file name, so the JPEG prefix is reused with the name
  // swapped.
  expected.replace(QStringLiteral("Picture.jpg"), QStringLiteral("Picture.png"));
  EXPECT_EQ(png.composeScript(QStringLiteral("/t/Picture.png")),
            expected + modes +
                QStringLiteral(" save docRef in file theFile as PNG copying {1} appending lowercase extension with "
                               "options {class:PNG save options, interlaced:0}\n") +
                tail);
}

// The longer side is scaled to the limit and the other side in proportion. Nothing is resized when
// the longer side is at or under the limit, when the limit is 0, or when it was never set. An
// unknown or zero size is treated as 600 x 600, so a limit of 800 leaves it alone, while 300
// resizes it to 300 x 300.
TEST(ConversionScript, ResizeLineAndQualityFollowTheSettings) {
  struct Case {
    const char* name;
    std::optional<std::pair<double, double>> size;  // none: the plug-in cannot tell
    std::optional<std::uint32_t> limit;             // none: setLimitSize never called
    const char* resize;                             // "" : no resize line
  } cases[] = {
      {"landscape", {{3000, 2000}}, 1600, "resize image docRef width 1600.000000 as pixels height 1066.666667 as pixels"},
      {"portrait", {{2000, 3000}}, 1600, "resize image docRef width 1066.666667 as pixels height 1600.000000 as pixels"},
      {"square", {{3000, 3000}}, 800, "resize image docRef width 800.000000 as pixels height 800.000000 as pixels"},
      {"side equal to the limit", {{2048, 1000}}, 2048, ""},
      {"smaller than the limit", {{1000, 2047}}, 2048, ""},
      {"limit 0", {{3000, 2000}}, 0, ""},
      {"no limit set", {{3000, 2000}}, std::nullopt, ""},
      {"size unknown: 600 x 600", std::nullopt, 800, ""},
      {"size unknown, small limit", std::nullopt, 300, "resize image docRef width 300.000000 as pixels height 300.000000 as pixels"},
      {"zero size counts as unknown", {{0, 0}}, 300, "resize image docRef width 300.000000 as pixels height 300.000000 as pixels"},
      {"fractional results stay fractional", {{1001, 3}}, 1000, "resize image docRef width 1000.000000 as pixels height 2.997003 as pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixedController controller;
    controller.size = c.size;
    FileManager manager(&controller);
    if (c.limit) manager.setLimitSize(*c.limit);
    // In the last case, 1001 x 3 under a limit of 1000 gives a height of 3 * 1000 / 1001 =
    // 2.997003. It is printed with six decimals, not rounded to whole pixels.
    EXPECT_EQ(resizeLine(manager.composeScript(QStringLiteral("/t/x.jpg"))), QString::fromUtf8(c.resize));
  }

  // With no quality setter the quality is 5, and passing nullopt keeps the stored value. A given
  // value, even 0, is stored, survives a switch to PNG, and is used again when nullopt switches
  // back to JPEG.
  FixedController controller;
  FileManager manager(&controller);
  EXPECT_EQ(qualityOf(manager.composeScript(QStringLiteral("/t/x.jpg"))), QStringLiteral("5")) << "no setter at all";
  manager.setConvertToJPEGWithQuality(std::nullopt);
  EXPECT_EQ(qualityOf(manager.composeScript(QStringLiteral("/t/x.jpg"))), QStringLiteral("5")) << "quality none";
  manager.setConvertToJPEGWithQuality(0);
  EXPECT_EQ(qualityOf(manager.composeScript(QStringLiteral("/t/x.jpg"))), QStringLiteral("0"));
  manager.setConvertToPNG();
  EXPECT_EQ(manager.convertedFileExtension(), QStringLiteral("png"));
  EXPECT_EQ(qualityOf(manager.composeScript(QStringLiteral("/t/x.png"))), QString());
  manager.setConvertToJPEGWithQuality(std::nullopt);  // back to JPEG, the stored quality kept
  EXPECT_EQ(manager.convertedFileExtension(), QStringLiteral("jpg"));
  EXPECT_EQ(qualityOf(manager.composeScript(QStringLiteral("/t/x.jpg"))), QStringLiteral("0"));
}

// The name is the last path component with only its final extension cut off. A dot in a folder
// name does not count, a name that starts with a dot stays whole, and .., an empty path or no path
// fall back to Picture.
TEST(ConversionScript, FileNameComesFromTheDocumentPath) {
  struct Case {
    std::optional<std::string> path;
    const char* name;
  } cases[] = {
      {"/Volumes/Work/Beach.psd", "Beach"},
      {"/Volumes/Work/Beach.final.psd", "Beach.final"},
      {"/Volumes/Work.d/Beach", "Beach"},
      {"/Volumes/Work/Strand \xC3\xBC \xE6\xB5\xB7.tif", "Strand \xC3\xBC \xE6\xB5\xB7"},
      {"/Volumes/Work/say \"hi\" \\ there.psd", "say \"hi\" \\ there"},
      {"/Volumes/Work/.hidden", ".hidden"},
      {"/Volumes/Work/..", "Picture"},
      {"", "Picture"},
      {std::nullopt, "Picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("(none)"));
    FixedController controller;
    controller.path = c.path;
    FileManager manager(&controller);
    EXPECT_EQ(manager.fileName(), QString::fromUtf8(c.name));
    // Every holder that GetDocumentPath hands out must come back through ReleaseString, so a path
    // read without a release shows up as a count mismatch.
    EXPECT_EQ(controller.released, controller.handedOut) << "every string holder is given back";
  }
  // Without a controller the manager still answers, with the fallback name, a width of 600 and no
  // converted path.
  FileManager noController(nullptr);
  EXPECT_EQ(noController.fileName(), QStringLiteral("Picture"));
  EXPECT_EQ(noController.width(), 600.0);
  EXPECT_FALSE(noController.convertedFilePath());
}

TEST(ConversionScript, PathIsEscapedForTheScriptString) {
  // Each backslash is doubled and each double quote gains a backslash. So the four characters a,
  // backslash, quote, b become a, three backslashes, a quote and b.
  EXPECT_EQ(scriptStringContent(QStringLiteral("a\\\"b")), QStringLiteral("a\\\\\\\"b"));
  FixedController controller;
  FileManager manager(&controller);
  const QString script = manager.composeScript(QStringLiteral("/t/say \"hi\"\\x \u00FC.jpg"));
  EXPECT_EQ(firstLine(script), QStringLiteral("set filePosix to \"/t/say \\\"hi\\\"\\\\x \u00FC.jpg\""));
  // A name that looks like a placeholder stays as it is.
  EXPECT_EQ(firstLine(manager.composeScript(QStringLiteral("/t/%1 %2.jpg"))),
            QStringLiteral("set filePosix to \"/t/%1 %2.jpg\""));
}

// Builds a comma-decimal locale in a private folder, since the machine may have none.
bool useCommaLocale() {
  // localedef compiles the locale into a private temporary folder, and LOCPATH points the C
  // library there. A nonzero exit is still accepted when the locale folder was written anyway.
  const auto dir = quorvelle::test::makeTempDir("locale");
  const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) return false;
  ::setenv("LOCPATH", dir.c_str(), 1);
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // setlocale with an empty name takes LC_ALL from the environment just set; a null result means
  // the locale could not be loaded.
  return std::setlocale(LC_ALL, "") != nullptr;
}

// First proves that this locale really prints 0.5 as 0,500000 with %f. Then it sets the locale up
// again and checks that the resize line still uses decimal points.
TEST(ConversionScript, NumbersUseAPointInACommaLocale) {
  if (!useCommaLocale()) GTEST_SKIP() << "no comma-decimal locale could be made (localedef, de_DE sources)";
  char probe[32];
  std::snprintf(probe, sizeof probe, "%f", 0.5);
  const std::string seen = probe;
  // The locale and the environment are put back before asserting, so a failed assertion cannot
  // leave the comma locale in place for later tests.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LC_ALL");
  ::unsetenv("LOCPATH");
  ASSERT_EQ(seen, "0,500000") << "the locale must really write commas for this test to mean anything";

  ASSERT_TRUE(useCommaLocale());
  FixedController controller;
  controller.size = {{3000, 2000}};
  FileManager manager(&controller);
  manager.setLimitSize(1600);
  const QString line = resizeLine(manager.composeScript(QStringLiteral("/t/x.jpg")));
  // Reset again before comparing, for the same reason: the expectation below must not run while
  // the comma locale is active.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LC_ALL");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(line, QStringLiteral("resize image docRef width 1600.000000 as pixels height 1066.666667 as pixels"));
}

}  // namespace
