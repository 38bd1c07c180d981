// The compiled string table: every key the module looks up answers, formats keep their
// placeholders, blanks at the ends of ids survive, and unknown keys answer nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <string>
#include <vector>

#include "resource_paths.h"

namespace {

QCoreApplication& app() { return quorvelle::test::application<QCoreApplication>("resources-strings-test"); }

class ResourcesStrings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app();
    translator_ = new QTranslator;
    loaded_ = translator_->load(quorvelle::test::stagedResource("en.lproj/Localizable.qm"));
  }
  static void TearDownTestSuite() {
    delete translator_;
    translator_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(loaded_) << "en.lproj/Localizable.qm did not load"; }

  // Looked up the way the module does: its own translator, the key as an id.
  static QString lookup(const std::string& key) {
    return translator_->translate(nullptr, key.c_str());
  }

  static inline QTranslator* translator_ = nullptr;
  static inline bool loaded_ = false;
};

// The placeholders of a text in order, e.g. "%@%d".
QString placeholders(const QString& text) {
  static const QRegularExpression placeholder(QStringLiteral("%(?:[0-9]+\\$)?(?:@|l{0,2}[diu]|%)"));
  QString out;
  for (auto it = placeholder.globalMatch(text); it.hasNext();) out += it.next().captured(0);
  return out;
}

// Every key the module's code looks up, with the placeholders its caller fills. A key that
// reads as a format keeps its own placeholders; alert messages that take numbers say so.
const std::vector<std::pair<std::string, std::string>> kLookedUpKeys = {
    {"NoFileOpen_title", ""},
    {"NoFileOpen_message", ""},
    {"NoFileOpen_defBtn", ""},
    {"The upload window could not be loaded", ""},
    {"Some of Quorvelle’s files are missing or damaged. Install the plug-in again.", ""},
    {"AuthorizationStart_title", ""},
    {"AuthorizationStart_message", ""},
    {"AuthorizationStart_defBtn", ""},
    {"AuthorizationStart_altBtn", ""},
    {"AuthorCont_title", ""},
    {"AuthorCont_message", ""},
    {"AuthorContRedirect_message", ""},
    {"AuthorCont_defBtn", ""},
    {"AuthorCont_altBtn", ""},
    {"UploadComplete_title", ""},
    {"UploadComplete_message", ""},
    {"UploadComplete_defBtn", ""},
    {"UploadComplete_altBtn", ""},
    {"FileSizeLimit_title", ""},
    {"FileSizeLimit_message", "%d%d"},
    {"FileSizeLimit_defBtn", ""},
    {"PhotosetLimit_title", ""},
    {"PhotosetLimit_message", "%d"},
    {"PhotosetLimit_defBtn", ""},
    {"Logged in as %@", "%@"},
    {"%@ (error code %d)", "%@%d"},
    {"Internal error", ""},
    {"Flickr API error", ""},
    {"Cannot reach Flickr", ""},
    {" Cannot reach Flickr advice", ""},
    {"Secure connection to Flickr failed", ""},
    {"Service address not usable", ""},
    {" Secure connection advice", ""},
    {"Computer clock is wrong", ""},
    {" Clock ahead by %@", "%@"},
    {" Clock behind by %@", "%@"},
    {"%d minutes", "%d"},
    {"%d hours", "%d"},
    {"%d days", "%d"},
    {" Error description: %@.", "%@"},
    {"Your photo was uploded, but not added to the requested photoset. ", ""},
    {"Cannot create auth URL", ""},
    {"Checking stored credentials", ""},
    {"Sign-ins kept in the preferences file", ""},
    {"Converting file for uploading", ""},
    {"Cannot convert file", ""},
    {"Cannot remove location", ""},
    {"Upload file %@", "%@"},
    {"Cannot upload file %@", "%@"},
    {"Upload complete, waiting for Flickr response...", ""},
    {"%@ uploaded (of %@)", "%@%@"},
    {"Upload error, code=%d", "%d"},
    {"%@/s — about %@ left", "%@%@"},
    {"%@/s", "%@"},
    {"%d s", "%d"},
    {"%d min", "%d"},
    {"%d h %d min", "%d%d"},
    {"No preview", ""},
    {"%d × %d pixels", "%d%d"},
    {"Uploaded at %d × %d pixels", "%d%d"},
    {"Uploaded at this size", ""},
    {"SafeContentOnly_title", ""},
    {"SafeContentOnly_message", ""},
    {"SafeContentOnly_defBtn", ""},
    {"UploadLimit_title", ""},
    {"UploadLimit_message", "%d"},
    {"UploadLimit_defBtn", ""},
    {"No photo arrived at Flickr", ""},
    {"General upload failure", ""},
    {"The uploaded file was empty", ""},
    {"Flickr did not recognise the file", ""},
    {"Upload limit reached", ""},
    {"Video upload limit reached", ""},
    {"The file is too large for Flickr", ""},
    {"Duplicate photo", ""},
    {"Not a valid address to upload from", ""},
    {"The photo could not be fetched", ""},
    {"Not a valid photo to copy details from", ""},
    {"The photo to copy details from is not yours", ""},
    {"Flickr holds back this upload", ""},
    {"Free accounts post Safe content only", ""},
    {"RedirectPage_title", ""},
    {"RedirectPage_message", ""},
    {"Unchanged", ""},
    {"OK", ""},
    {"Alert icon", ""},
};

TEST_F(ResourcesStrings, EveryLookedUpKeyAnswersWithTheRightPlaceholders) {
  for (const auto& [key, expected] : kLookedUpKeys) {
    SCOPED_TRACE(key);
    const QString text = lookup(key);
    EXPECT_FALSE(text.trimmed().isEmpty());
    EXPECT_EQ(placeholders(text), QString::fromStdString(expected)) << text.toStdString();
  }
}

TEST_F(ResourcesStrings, AlertsHaveTheirButtonsAndNoKeyReadsAsItsOwnId) {
  // Alert texts must be written out: a key answering itself would show "X_title".
  for (const auto& [key, _] : kLookedUpKeys) {
    SCOPED_TRACE(key);
    if (key.find('_') == std::string::npos || key.find(' ') != std::string::npos) continue;
    EXPECT_NE(lookup(key), QString::fromStdString(key));
  }
}

TEST_F(ResourcesStrings, BlanksAtTheEndsOfIdsAndTextsSurvive) {
  // These two are appended to other texts without separators of their own.
  const QString detail = lookup(" Error description: %@.");
  EXPECT_TRUE(detail.startsWith(QLatin1Char(' '))) << detail.toStdString();
  EXPECT_FALSE(detail.startsWith(QStringLiteral("  ")));
  const QString photoset = lookup("Your photo was uploded, but not added to the requested photoset. ");
  EXPECT_TRUE(photoset.endsWith(QLatin1Char(' '))) << photoset.toStdString();
  // The shown text is spelt right even though the key keeps its old spelling.
  EXPECT_TRUE(photoset.contains(QStringLiteral("uploaded")));
  EXPECT_FALSE(photoset.contains(QStringLiteral("uploded")));
}

TEST_F(ResourcesStrings, KeysAreExactAndUnknownKeysAnswerNothing) {
  // An empty answer lets the caller show the key itself.
  for (const char* key : {"No such key", "", "logged in as %@", "LOGGED IN AS %@", "Logged in as %@ ",
                          "Error description: %@.", "NoFileOpen_Title", "FileSizeLimit_altBtn"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(lookup(key).isEmpty()) << lookup(key).toStdString();
  }
}

TEST_F(ResourcesStrings, EveryMessageOfTheSourceTableIsCompiled) {
  // A message lrelease dropped (unfinished, or a malformed id) would read as its key.
  QFile ts(quorvelle::test::resourceSources() + QStringLiteral("/strings/en.ts"));
  ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&ts);
  std::map<QString, QString> messages;
  QString id;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("message")) id = xml.attributes().value(QLatin1String("id")).toString();
    if (xml.name() == QLatin1String("translation")) {
      EXPECT_FALSE(xml.attributes().hasAttribute(QLatin1String("type"))) << id.toStdString();
      messages[id] = xml.readElementText();
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_GT(messages.size(), kLookedUpKeys.size());
  for (const auto& [key, text] : messages) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_FALSE(key.isEmpty());
    EXPECT_EQ(lookup(key.toStdString()), text);
  }
}

}  // namespace
