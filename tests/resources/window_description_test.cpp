// The window description as the files say it, loaded with a bare QUiLoader (nothing
// filled in by the windowing layer): outlets, tags, actions, accessible names, plain-text
// labels, and every shown text a key of the string table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QUiLoader>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "resource_paths.h"

namespace {

// Widgets need a QApplication rather than the QCoreApplication the string tests use.
QApplication& app() { return quorvelle::test::application<QApplication>("resources-window-description-test"); }

// Our own classes are made as their Qt base here; the real ones are checked where the
// module's loader is used.
class BareLoader : public QUiLoader {
 public:
  // The module's window and content view classes become plain QWidget, and its activity indicator
  // becomes a QProgressBar; every other class name is passed to QUiLoader unchanged.
  QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
    QString base = className;
    if (className == QLatin1String("com::Mirrowdale::Quorvelle::Window") ||
        className == QLatin1String("com::Mirrowdale::Quorvelle::ContentView"))
      base = QStringLiteral("QWidget");
    else if (className == QLatin1String("quorvelle::appkit::ActivityIndicator"))
      base = QStringLiteral("QProgressBar");
    return QUiLoader::createWidget(base, parent, name);
  }
};

// Window descriptions are staged as separate .ui files inside the QuorvelleUI.nib directory.
QString nibPath(const std::string& file) {
  return quorvelle::test::stagedResource("QuorvelleUI.nib/") + QString::fromStdString(file);
}

// Returns null when the file cannot be opened, and callers assert on that. The working directory
// is the file's own directory, so relative references in the description resolve beside it. The
// returned pointer owns the root and with it every child widget.
std::unique_ptr<QWidget> loadUi(const std::string& file) {
  app();
  QFile ui(nibPath(file));
  if (!ui.open(QIODevice::ReadOnly)) return nullptr;
  BareLoader loader;
  loader.setWorkingDirectory(QFileInfo(ui.fileName()).absoluteDir());
  return std::unique_ptr<QWidget>(loader.load(&ui));
}

// An outlet name and the Qt class its object must be or inherit, checked with inherits(), so a
// base such as QAbstractItemView accepts any view.
struct Outlet {
  const char* name;
  const char* qtClass;
};

// One window description: its file, the objectName its root must carry, and the outlets the
// controller looks up in it.
struct WindowCase {
  std::string file;
  const char* root;
  std::vector<Outlet> outlets;
};

// Every parameterised ResourcesWindow test runs once per row, and the string-table test walks the
// same list, so a window added here is covered by all of them.
const std::vector<WindowCase> kWindows = {
    {"UploadWindow.ui",
     "uploadWindow",
     {{"contentView", "QWidget"},
      {"_titleField", "QLineEdit"},
      {"_descriptionText", "QPlainTextEdit"},
      {"_tagsText", "QPlainTextEdit"},
      {"_tagWithQuorvelleButton", "QCheckBox"},
      {"_loggedAsField", "QLabel"},
      {"_photosetsView", "QAbstractItemView"},
      {"_newPhotosetButton", "QPushButton"},
      {"_fileFormatOptions", "QWidget"},
      {"_qualityList", "QComboBox"},
      {"_qualitySlider", "QSlider"},
      {"_resizingList", "QComboBox"},
      {"_privacyOptions", "QWidget"},
      {"_familyButton", "QCheckBox"},
      {"_friendsButton", "QCheckBox"},
      {"_safetyLevelOptions", "QWidget"},
      {"_contentTypeOptions", "QWidget"},
      {"_hideFromPublicButton", "QCheckBox"},
      {"_removeLocationButton", "QCheckBox"},
      {"keyringNotice", "QLabel"},
      {"_tabView", "QTabWidget"},
      {"switchUserButton", "QPushButton"},
      {"applicationKeyButton", "QPushButton"},
      {"helpButton", "QPushButton"},
      {"cancelButton", "QPushButton"},
      {"exportButton", "QPushButton"}}},
    {"ProgressWindow.ui",
     "_progressWindow",
     {{"_progressIndicator", "QProgressBar"}, {"_statusField", "QLabel"}, {"_stopButton", "QPushButton"}}},
    {"AboutBox.ui", "_aboutBoxWindow", {{"aboutCloseButton", "QPushButton"}}},
    {"AddNewPhotosetWindow.ui",
     "_addNewPhotosetWindow",
     {{"_newPhotosetTitleField", "QLineEdit"},
      {"_newPhotosetDescriptionText", "QPlainTextEdit"},
      {"_addPhotosetOKButton", "QPushButton"},
      {"newPhotosetCancelButton", "QPushButton"}}},
    {"SwitchUserWindow.ui",
     "_switchUserWindow",
     {{"_usersPopUp", "QComboBox"},
      {"_loginButton", "QPushButton"},
      {"authorizeAccountButton", "QPushButton"},
      {"switchUserCancelButton", "QPushButton"}}},
    {"VerifierWindow.ui",
     "_verifierWindow",
     {{"_verifierField", "QLineEdit"}, {"_verifierOKButton", "QPushButton"}, {"verifierCancelButton", "QPushButton"}}},
    {"ApplicationKeyWindow.ui",
     "_applicationKeyWindow",
     {{"_apiKeyField", "QLineEdit"},
      {"_apiSecretField", "QLineEdit"},
      {"_applicationKeyOKButton", "QPushButton"},
      {"applicationKeyCancelButton", "QPushButton"}}},
};

// gtest prints a parameter through this; only the file name is shown.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.file; }

class ResourcesWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ResourcesWindow, LoadsWithEveryOutletTheControllerLooksUp) {
  const WindowCase& c = GetParam();
  auto root = loadUi(c.file);
  ASSERT_TRUE(root) << c.file;
  EXPECT_EQ(root->objectName(), QLatin1String(c.root));
  // Every root must carry a non-empty window title.
  EXPECT_FALSE(root->windowTitle().isEmpty());
  for (const Outlet& outlet : c.outlets) {
    SCOPED_TRACE(outlet.name);
    QObject* found = root->findChild<QObject*>(QLatin1String(outlet.name));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->inherits(outlet.qtClass)) << found->metaObject()->className();
    // Outlets are looked up across the whole description, so a name may be used once.
    EXPECT_EQ(root->findChildren<QObject*>(QLatin1String(outlet.name)).size(), 1);
  }
}

// The widget kinds counted as controls; labels and bare QWidgets are not among them.
bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabWidget*>(w) ||
         qobject_cast<const QProgressBar*>(w) || qobject_cast<const QGroupBox*>(w);
}

TEST_P(ResourcesWindow, EveryControlHasItsOwnAccessibleName) {
  auto root = loadUi(GetParam().file);
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->accessibleName().isEmpty());
  int controls = 0;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Designer's own helpers inside a view or a tab widget are not controls of ours.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    // A widget whose name starts with '_' and holds radio buttons, such as _fileFormatOptions,
    // counts as one control even though it is a plain QWidget.
    const bool outletContainer = w->objectName().startsWith(QLatin1Char('_')) &&
                                 !w->findChildren<QRadioButton*>().isEmpty();
    if (!isControl(w) && !outletContainer) continue;
    ++controls;
    EXPECT_FALSE(w->accessibleName().trimmed().isEmpty()) << w->objectName().toStdString();
  }
  // At least one control must be counted, so a filter that skipped everything cannot pass.
  EXPECT_GT(controls, 0);
}

TEST_P(ResourcesWindow, LabelsFilledAtRunTimeShowPlainText) {
  // A label the code fills shows service answers, account or file names: never markup.
  auto root = loadUi(GetParam().file);
  ASSERT_TRUE(root);
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // Only labels that start with no text and no pixmap are taken as filled at run time; a label
    // with text in the file may use any format.
    if (!label->text().isEmpty() || !label->pixmap().isNull()) continue;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
}

// gtest needs names without dots, so the name is the file name up to its first dot, for example
// "UploadWindow.ui" becomes "UploadWindow".
INSTANTIATE_TEST_SUITE_P(Resources, ResourcesWindow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST(ResourcesWindowTexts, EveryTranslatableTextIsAKeyOfTheStringTable) {
  // Texts in the description are keys the module looks up when it loads a window; one
  // missing from the table would show as it stands, untranslated.
  QSet<QString> keys;
  {
    // The keys are the id attributes of the <message> elements in the English source; their texts
    // are not read.
    QFile ts(quorvelle::test::resourceSources() + QStringLiteral("/strings/en.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("message"))
        keys.insert(xml.attributes().value(QLatin1String("id")).toString());
    // Checked only after the whole file has been read, so a parse error anywhere fails the test.
    ASSERT_FALSE(xml.hasError());
  }
  ASSERT_FALSE(keys.isEmpty());

  int texts = 0;
  for (const WindowCase& c : kWindows) {
    QFile ui(nibPath(c.file));
    ASSERT_TRUE(ui.open(QIODevice::ReadOnly)) << c.file;
    QXmlStreamReader xml(&ui);
    // The counter is decremented on the closing tag before the start-tag check, so strings after a
    // notr list count again.
    int untranslatedList = 0;  // depth inside a <stringlist notr="true">
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && xml.name() == QLatin1String("stringlist") && untranslatedList) --untranslatedList;
      if (!xml.isStartElement()) continue;
      // notr="true" on a <string> skips that one string; on a <stringlist> it skips every string
      // inside, via the counter.
      const bool notr = xml.attributes().value(QLatin1String("notr")) == QLatin1String("true");
      if (xml.name() == QLatin1String("stringlist") && notr) ++untranslatedList;
      if (xml.name() != QLatin1String("string") || notr || untranslatedList) continue;
      // readElementText reads up to the closing </string>, so the loop resumes after it.
      const QString text = xml.readElementText();
      if (text.isEmpty()) continue;
      ++texts;
      EXPECT_TRUE(keys.contains(text)) << c.file << ": \"" << text.toStdString() << "\"";
    }
    ASSERT_FALSE(xml.hasError()) << c.file << ": " << xml.errorString().toStdString();
  }
  // More than 50 texts must be found, so a parse that matched nothing does not pass silently.
  EXPECT_GT(texts, 50);
}

// A radio matrix by objectName and the exact set of tags its cells must carry.
struct MatrixCase {
  const char* matrix;
  QSet<int> tags;
};

TEST(ResourcesWindowForm, RadioMatricesHoldOnlyTheirTaggedCells) {
  auto root = loadUi("UploadWindow.ui");
  ASSERT_TRUE(root);
  const std::vector<MatrixCase> matrices = {
      {"_fileFormatOptions", {0, 1}},        // JPEG, PNG
      {"_privacyOptions", {1, 0}},           // public, private
      {"_safetyLevelOptions", {1, 2, 3}},    // safe, moderate, restricted
      {"_contentTypeOptions", {1, 2, 3}},    // photo, screenshot, other
  };
  for (const MatrixCase& m : matrices) {
    SCOPED_TRACE(m.matrix);
    auto* matrix = root->findChild<QWidget*>(QLatin1String(m.matrix));
    ASSERT_NE(matrix, nullptr);
    QSet<int> tags;
    int checked = 0;
    for (QAbstractButton* b : matrix->findChildren<QAbstractButton*>()) {
      // Non-checkable buttons are skipped, so only selectable cells are checked.
      if (!b->isCheckable()) continue;
      // Any other checkable button inside would be taken for a cell of the matrix.
      EXPECT_TRUE(qobject_cast<QRadioButton*>(b)) << b->objectName().toStdString();
      const QVariant tag = b->property("tag");
      // A checkable cell without a "tag" property fails here before its value is read.
      ASSERT_TRUE(tag.isValid()) << b->objectName().toStdString();
      EXPECT_FALSE(tags.contains(tag.toInt())) << "tag used twice: " << tag.toInt();
      tags.insert(tag.toInt());
      checked += b->isChecked() ? 1 : 0;
    }
    // The comparison is of sets, so order is ignored: {1, 0} for privacy means exactly tags 0 and
    // 1.
    EXPECT_EQ(tags, m.tags);
    // Exactly one cell is checked in the file, so each matrix opens with a defined choice.
    EXPECT_EQ(checked, 1);
  }
}

TEST(ResourcesWindowForm, ListsAndSliderMatchTheValuesTheyStandFor) {
  auto root = loadUi("UploadWindow.ui");
  ASSERT_TRUE(root);
  // Both lists are read by index: five quality levels, five longest sides.
  for (const char* name : {"_qualityList", "_resizingList"}) {
    auto* list = root->findChild<QComboBox*>(QLatin1String(name));
    ASSERT_NE(list, nullptr);
    // Both lists must have exactly five entries, which is what reading by index expects.
    EXPECT_EQ(list->count(), 5) << name;
    EXPECT_FALSE(list->isEditable()) << name;
  }
  // A real value 0 to 12 kept in hundredths, so 8.5 or 11.99 can be set.
  auto* slider = root->findChild<QSlider*>(QStringLiteral("_qualitySlider"));
  ASSERT_NE(slider, nullptr);
  // With valueScale 100, slider value 850 stands for 8.5 and 1200 for 12.
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 1200);
  EXPECT_EQ(slider->property("valueScale").toInt(), 100);

  auto* tabs = root->findChild<QTabWidget*>(QStringLiteral("_tabView"));
  ASSERT_NE(tabs, nullptr);
  QStringList pages;
  for (int i = 0; i < tabs->count(); ++i) pages << tabs->widget(i)->objectName();
  EXPECT_TRUE(pages.contains(QStringLiteral("description"))) << pages.join(QLatin1Char(',')).toStdString();
  // The description page must be both present and the current tab when the window loads.
  EXPECT_EQ(tabs->currentWidget()->objectName(), QLatin1String("description"));

  auto* table = root->findChild<QAbstractItemView*>(QStringLiteral("_photosetsView"));
  ASSERT_NE(table, nullptr);
  // columnIdentifiers is a dynamic property on the view; it must hold exactly the single
  // identifier "photosets".
  EXPECT_EQ(table->property("columnIdentifiers").toStringList(), QStringList{QStringLiteral("photosets")});
  EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
}

// One button's expected wiring; a tag of -1 skips the tag check.
struct ButtonCase {
  std::string file;
  const char* button;
  const char* action;
  int tag;          // -1: the button carries no tag
  bool cancelling;  // pressed by Escape and by the title bar's close button
};

TEST(ResourcesWindowButtons, ButtonsCarryTheirActionsTagsAndCancelKeys) {
  const std::vector<ButtonCase> buttons = {
      {"UploadWindow.ui", "exportButton", "export:", -1, false},
      {"UploadWindow.ui", "cancelButton", "cancel:", -1, true},
      {"UploadWindow.ui", "helpButton", "help:", -1, false},
      {"UploadWindow.ui", "switchUserButton", "switchUser:", -1, false},
      {"UploadWindow.ui", "applicationKeyButton", "showApplicationKey:", -1, false},
      {"VerifierWindow.ui", "_verifierOKButton", "closeVerifierWindow:", 1, false},
      {"VerifierWindow.ui", "verifierCancelButton", "closeVerifierWindow:", 0, true},
      {"ApplicationKeyWindow.ui", "_applicationKeyOKButton", "closeApplicationKeyWindow:", 1, false},
      {"ApplicationKeyWindow.ui", "applicationKeyCancelButton", "closeApplicationKeyWindow:", 0, true},
      {"UploadWindow.ui", "_newPhotosetButton", "addNewPhotoset:", -1, false},
      {"ProgressWindow.ui", "_stopButton", "stop:", -1, false},
      {"SwitchUserWindow.ui", "_loginButton", "closeSwitchUserWindow:", 1, false},
      {"SwitchUserWindow.ui", "authorizeAccountButton", "closeSwitchUserWindow:", 2, false},
      {"SwitchUserWindow.ui", "switchUserCancelButton", "closeSwitchUserWindow:", 0, true},
      {"AddNewPhotosetWindow.ui", "_addPhotosetOKButton", "closeNewPhotosetWindow:", 1, false},
      {"AddNewPhotosetWindow.ui", "newPhotosetCancelButton", "closeNewPhotosetWindow:", 0, true},
      {"AboutBox.ui", "aboutCloseButton", "performClose:", -1, true},
  };
  for (const ButtonCase& b : buttons) {
    SCOPED_TRACE(b.file + " " + b.button);
    // Each row loads its own copy of the window, so no state carries from one row to the next.
    auto root = loadUi(b.file);
    ASSERT_TRUE(root);
    auto* button = root->findChild<QAbstractButton*>(QLatin1String(b.button));
    ASSERT_NE(button, nullptr);
    // The action is compared as the selector-style string stored on the button, colon included.
    EXPECT_EQ(button->property("action").toString(), QLatin1String(b.action));
    if (b.tag >= 0) {
      ASSERT_TRUE(button->property("tag").isValid());
      EXPECT_EQ(button->property("tag").toInt(), b.tag);
    }
    // Compared both ways: a cancelling button must carry Escape, and any other button must not.
    EXPECT_EQ(button->property("keyEquivalent").toString() == QLatin1String("Escape"), b.cancelling);
  }
}

// Counts the buttons whose keyEquivalent is Escape in each sheet; the progress sheet must have
// none.
TEST(ResourcesWindowButtons, EachSheetHasOneCancellingButtonButTheProgressSheetNone) {
  const std::vector<std::pair<std::string, int>> sheets = {
      {"SwitchUserWindow.ui", 1}, {"AddNewPhotosetWindow.ui", 1}, {"ProgressWindow.ui", 0},
      {"VerifierWindow.ui", 1},   {"ApplicationKeyWindow.ui", 1}};
  for (const auto& [file, expected] : sheets) {
    SCOPED_TRACE(file);
    auto root = loadUi(file);
    ASSERT_TRUE(root);
    int cancelling = 0;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
      cancelling += b->property("keyEquivalent").toString() == QLatin1String("Escape") ? 1 : 0;
    EXPECT_EQ(cancelling, expected);
  }
  // A new photoset cannot be confirmed before it has a title.
  auto sheet = loadUi("AddNewPhotosetWindow.ui");
  ASSERT_TRUE(sheet);
  auto* ok = sheet->findChild<QPushButton*>(QStringLiteral("_addPhotosetOKButton"));
  ASSERT_NE(ok, nullptr);
  // The OK button is disabled as loaded, so only code that sees a title can enable it.
  EXPECT_FALSE(ok->isEnabled());
  // Nor an empty code; and the application's secret is never shown as typed.
  auto code = loadUi("VerifierWindow.ui");
  ASSERT_TRUE(code);
  EXPECT_FALSE(code->findChild<QPushButton*>(QStringLiteral("_verifierOKButton"))->isEnabled());
  auto key = loadUi("ApplicationKeyWindow.ui");
  ASSERT_TRUE(key);
  // The secret field echoes as password characters.
  EXPECT_EQ(key->findChild<QLineEdit*>(QStringLiteral("_apiSecretField"))->echoMode(), QLineEdit::Password);
}

TEST(ResourcesWindowFixedTexts, TheProgressButtonTitleIsFixedAndTheStatusStartsEmpty) {
  auto root = loadUi("ProgressWindow.ui");
  ASSERT_TRUE(root);
  auto* stop = root->findChild<QPushButton*>(QStringLiteral("_stopButton"));
  auto* status = root->findChild<QLabel*>(QStringLiteral("_statusField"));
  ASSERT_NE(stop, nullptr);
  ASSERT_NE(status, nullptr);
  // No translator is installed here, so the title is the text as written in the file.
  EXPECT_EQ(stop->text(), QLatin1String("Stop"));
  EXPECT_TRUE(status->text().isEmpty());
  auto upload = loadUi("UploadWindow.ui");
  ASSERT_TRUE(upload);
  auto* account = upload->findChild<QLabel*>(QStringLiteral("_loggedAsField"));
  ASSERT_NE(account, nullptr);
  // The account label starts empty; _loggedAsField is filled at run time.
  EXPECT_TRUE(account->text().isEmpty());
}

}  // namespace

namespace {

// Integer values at the top level of the initial preferences, by key.
std::map<QString, int> defaultIntegers() {
  std::map<QString, int> values;
  QFile plist(quorvelle::test::resourceSources() + QStringLiteral("/Defaults.plist"));
  // A missing file yields an empty map, which the preferences test turns into a skip.
  if (!plist.open(QIODevice::ReadOnly)) return values;
  QXmlStreamReader xml(&plist);
  QString key;
  // Depth 1 is the top-level dict; keys and integers inside nested dicts are ignored.
  int depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    // The decrement on a closing </dict> runs before the start-tag check, so the elements after a
    // nested dict are read at depth 1 again.
    if (xml.isEndElement() && xml.name() == QLatin1String("dict")) --depth;
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("dict")) ++depth;
    if (depth != 1) continue;
    // Each <integer> is stored under the last <key> read at the same depth.
    if (xml.name() == QLatin1String("key")) key = xml.readElementText();
    else if (xml.name() == QLatin1String("integer")) values[key] = xml.readElementText().toInt();
  }
  return values;
}

TEST(ResourcesWindowForm, TheKeyringNoticeWaitsHiddenAndWrapsWhatItIsGiven) {
  auto root = loadUi("UploadWindow.ui");
  ASSERT_TRUE(root);
  auto* notice = root->findChild<QLabel*>(QStringLiteral("keyringNotice"));
  ASSERT_NE(notice, nullptr);
  // The notice is hidden as loaded and wraps long text.
  EXPECT_TRUE(notice->isHidden());
  EXPECT_TRUE(notice->wordWrap());
  // It sits in the Settings tab, not in a group box that a later layout change could hide.
  auto* settings = root->findChild<QWidget*>(QStringLiteral("settings"));
  ASSERT_NE(settings, nullptr);
  // Its direct parent must be the Settings page widget itself.
  EXPECT_EQ(notice->parentWidget(), settings);
}

TEST(ResourcesWindowForm, TheInitialPreferencesSelectCellsAndEntriesThatExist) {
  const auto defaults = defaultIntegers();
  // Skipped rather than failed when the source tree has no Defaults.plist.
  if (defaults.empty()) GTEST_SKIP() << "no Defaults.plist in the source tree";
  auto root = loadUi("UploadWindow.ui");
  ASSERT_TRUE(root);
  // A stored tag no cell carries would silently leave the layout's choice in place.
  const std::vector<std::pair<const char*, const char*>> matrices = {{"FileFormatID", "_fileFormatOptions"},
                                                                     {"Privacy", "_privacyOptions"},
                                                                     {"SafetyLevelID", "_safetyLevelOptions"},
                                                                     {"ContentTypeID", "_contentTypeOptions"}};
  for (const auto& [key, matrix] : matrices) {
    SCOPED_TRACE(key);
    const auto value = defaults.find(QLatin1String(key));
    ASSERT_NE(value, defaults.end());
    bool found = false;
    for (QAbstractButton* b : root->findChild<QWidget*>(QLatin1String(matrix))->findChildren<QAbstractButton*>())
      found = found || (b->isCheckable() && b->property("tag").toInt() == value->second);
    EXPECT_TRUE(found) << "tag " << value->second;
  }
  const auto size = defaults.find(QStringLiteral("ResizeLongestSizeTo"));
  ASSERT_NE(size, defaults.end());
  EXPECT_GE(size->second, 0);
  // ResizeLongestSizeTo is an index into _resizingList, so it must lie in 0..count-1.
  EXPECT_LT(size->second, root->findChild<QComboBox*>(QStringLiteral("_resizingList"))->count());
  const auto quality = defaults.find(QStringLiteral("JPEGQuality"));
  ASSERT_NE(quality, defaults.end());
  EXPECT_GE(quality->second, 0);
  // JPEGQuality uses the same 0 to 12 range as the quality slider's real value.
  EXPECT_LE(quality->second, 12);
}

}  // namespace
