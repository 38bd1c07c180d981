// easel's window on the offscreen platform, with the fixture plug-in loaded in process: the
// menu bar drawn from the host's menu model, Automate and About sending their calls, the
// documents in tabs following the store, opening, closing and dropping files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <fstream>
#include <functional>

#include "easel/gui/document_view.h"
#include "easel/gui/main_window.h"
#include "easel/gui/preview.h"
#include "host_fixture.h"
#include "hostsdk/errors.h"
#include "hostsdk/menubar.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using easel::gui::DocumentView;
using easel::gui::MainWindow;

// Runs the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
  // The clock starts before the first check, and each pass handles events for at most 20 ms so
  // queued plug-in calls, timers and preview work can finish. Once more than `ms` have passed it
  // returns false, so a test that asserts on it fails rather than hangs; the default allows about
  // ten seconds.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Collects the text of each top-level action in order, so a whole bar can be compared with one
// vector. Text is kept as Qt holds it, so a literal ampersand appears doubled.
std::vector<std::string> menuTitles(QMenuBar* bar) {
  std::vector<std::string> out;
  for (QAction* a : bar->actions()) out.push_back(a->text().toStdString());
  return out;
}

// Returns the submenu of the first top-level action whose text matches exactly, or nullptr when
// none does; titles holding an ampersand must be given doubled.
QMenu* topMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// Accepts a null menu so it can be chained directly on topMenu's result; returns the first action
// with exactly that text, otherwise nullptr.
QAction* item(QMenu* menu, const QString& text) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// A picture file made with libvips: `bands` of constant `value` each.
fs::path makePicture(const fs::path& dir, const std::string& name, int w, int h, std::vector<double> value,
                     VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB,
                     VipsBandFormat format = VIPS_FORMAT_UCHAR) {
  // black makes a w by h image with one zero band per entry of `value`, and adding the vector sets
  // each band to its constant; for example {255, 0, 0} gives a red picture. The resolution is in
  // pixels per millimetre as libvips stores it, so 300 / 25.4 is 300 per inch, which the info text
  // later shows as "300 ppi".
  vips::VImage image = vips::VImage::black(w, h, vips::VImage::option()->set("bands", static_cast<int>(value.size())));
  image = (image + value).cast(format).copy(vips::VImage::option()->set("interpretation", interpretation)
                                                ->set("xres", 300 / 25.4)
                                                ->set("yres", 300 / 25.4));
  const fs::path file = dir / name;
  // libvips picks the saver from the file suffix, so ".png" and ".tif" names give those formats.
  image.write_to_file(file.c_str());
  return file;
}

class GuiTest : public easel::test::HostTest {
 protected:
  // start() builds the host and loads the fixture plug-in, so it must come before the MainWindow
  // that takes *host.
  void SetUp() override {
    HostTest::SetUp();
    QApplication::setApplicationName(QStringLiteral("easel"));
    dir = quorvelle::test::makeTempDir("gui");
    start();
    window = std::make_unique<MainWindow>(*host);
    window->show();
  }
  void TearDown() override {
    // Message boxes the window left open go with it.
    window.reset();
    // The window goes first because it holds a reference to the host. Any work still running on
    // Qt's global thread pool then finishes before HostTest::TearDown resets the host.
    QThreadPool::globalInstance()->waitForDone();
    HostTest::TearDown();
  }

  // Answers `selector` of the fixture plug-in with `body`, run inside the entry call.
  void onSelector(const char* selector, std::function<HostErr()>* body) {
    // The lambda captures nothing, so it converts to the plain function pointer the fixture
    // expects; `body` travels as the data pointer and is cast back on each call. The std::function
    // must outlive the handler, which is why the tests clear the selector with on(selector,
    // nullptr, nullptr).
    easel::test::fixture().on(
        selector, [](const HostPluginMessage*, void* data) { return (*static_cast<std::function<HostErr()>*>(data))(); },
        body);
  }

  QMessageBox* openBox(const QString& objectName) {
    // Only a visible box counts, so tests can wait for a dismissed box to disappear from this
    // search.
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
      if (box->objectName() == objectName && box->isVisible()) return box;
    return nullptr;
  }

  // A fresh temporary folder for each test's picture files.
  fs::path dir;
  std::unique_ptr<MainWindow> window;
};

TEST_F(GuiTest, MenuBarFollowsTheModelWithAutomateAfterFileAndPluginMenusWherePut) {
  QMenuBar* bar = window->menuBar();
  EXPECT_EQ(menuTitles(bar), (std::vector<std::string>{"easel", "File", "Automate", "Edit", "Image", "Window", "Help"}));
  QMenu* app = topMenu(bar, QStringLiteral("easel"));
  EXPECT_NE(item(app, QStringLiteral("About easel")), nullptr);
  EXPECT_NE(item(app, QStringLiteral("Quit easel")), nullptr);
  ASSERT_NE(item(topMenu(bar, QStringLiteral("Edit")), QStringLiteral("Undo")), nullptr);
  EXPECT_FALSE(item(topMenu(bar, QStringLiteral("Edit")), QStringLiteral("Undo"))->isEnabled());

  // A plug-in puts a menu just before "Help", as a maker's menu goes, with a handler for its item.
  easel::MenuBar& model = host->menuBar();
  // Each command ID that reaches the handler, in order of arrival.
  std::vector<uint32_t> commands;
  // The title holds an ampersand; the drawn bar shows it doubled so Qt does not read it as a
  // mnemonic.
  easel::Menu* tools = model.create("Tools & Co");
  model.appendItem(*tools, easel::MenuItem{"Polish", 200, 0, nullptr});
  // An item with empty text and no command is drawn as a separator, as the check on the second
  // drawn action shows.
  model.appendItem(*tools, easel::MenuItem{"", 0, 0, nullptr});
  model.appendItem(*tools, easel::MenuItem{"Other", 201, 0, nullptr});
  // The handler requires the direct-object parameter to be exactly one HostCommandRecord,
  // otherwise it answers HOST_ERR_PARAM. It copies the bytes with memcpy and answers 0 only for
  // command 200, so "Other" (201) comes back as not handled.
  model.installHandler(*tools, easel::MenuHandler{0, HOST_EVENT_CLASS_COMMAND, HOST_EVENT_KIND_PROCESS_COMMAND,
                                                  [&](void*, easel::MenuEvent& event) -> int32_t {
                                                    const auto* p = event.find(HOST_EVENT_PARAM_DIRECT_OBJECT);
                                                    HostCommandRecord record{};
                                                    if (!p || p->bytes.size() != sizeof record) return HOST_ERR_PARAM;
                                                    std::memcpy(&record, p->bytes.data(), sizeof record);
                                                    commands.push_back(record.commandID);
                                                    return record.commandID == 200 ? 0 : HOST_ERR_EVENT_NOT_HANDLED;
                                                  }});
  easel::Menu& root = model.root();
  // The new item goes after the root's last item, yet the expected bar below shows it before
  // "Help".
  const int help = root.itemCount();
  ASSERT_TRUE(model.insertItemAfter(root, help - 1, easel::MenuItem{}));
  ASSERT_TRUE(model.setSubmenu(root, help, tools));
  // The expectations below require the menu to stay drawn after the test releases its own
  // reference.
  model.release(tools);
  // An item left without a submenu (a plug-in detached its menu) is not drawn.
  ASSERT_TRUE(model.insertItemAfter(root, 1, easel::MenuItem{}));

  // Brings the bar up to date with the model immediately instead of waiting for a later sync.
  window->syncNow();
  EXPECT_EQ(menuTitles(bar),
            (std::vector<std::string>{"easel", "File", "Automate", "Edit", "Image", "Window", "Tools && Co", "Help"}));
  QMenu* drawn = topMenu(bar, QStringLiteral("Tools && Co"));
  ASSERT_NE(drawn, nullptr);
  // Polish, the separator, and Other.
  ASSERT_EQ(drawn->actions().size(), 3);
  EXPECT_TRUE(drawn->actions()[1]->isSeparator());

  // The command reaches the handler from the event loop, after the menu's own handling.
  item(drawn, QStringLiteral("Polish"))->trigger();
  // trigger() returns before the handler has run, because the command is delivered later from the
  // event loop.
  EXPECT_TRUE(commands.empty());
  ASSERT_TRUE(waitFor([&] { return commands.size() == 1; }));
  EXPECT_EQ(commands[0], 200u);

  // A command nobody handles is said so, not dropped in silence.
  QString problem;
  // The lambda writes into `problem` by reference, so the wait below ends when any problem text
  // arrives.
  QObject::connect(window.get(), &MainWindow::problemShown, [&](const QString& text) { problem = text; });
  item(drawn, QStringLiteral("Other"))->trigger();
  ASSERT_TRUE(waitFor([&] { return !problem.isEmpty(); }));
  EXPECT_EQ(commands.back(), 201u);
  EXPECT_NE(problem.indexOf(QStringLiteral("not handled")), -1) << problem.toStdString();
}

TEST_F(GuiTest, AutomateSendsDoItAndHelpSendsAboutOutsideTheMenusHandling) {
  QMenuBar* bar = window->menuBar();
  QAction* run = item(topMenu(bar, QStringLiteral("Automate")), QStringLiteral("easel_fixture"));
  QAction* about = item(topMenu(bar, QStringLiteral("Help")), QStringLiteral("About easel_fixture..."));
  ASSERT_NE(run, nullptr);
  ASSERT_NE(about, nullptr);
  ASSERT_TRUE(run->isEnabled());

  // "Do It" runs a modal loop of its own, as an upload window does; work the host queues
  // meanwhile (a script command) waits until the call has returned.
  std::vector<std::string> order;
  // Records its start, queues work that must wait for the plug-in call to end, then spins a nested
  // loop for 50 ms. The queued work can only run after this body returns, which the expected order
  // checks.
  std::function<HostErr()> doIt = [&]() -> HostErr {
    order.push_back("do it begins");
    host->runWhenNoPluginCall([&] { order.push_back("queued work"); });
    QEventLoop modal;
    QTimer::singleShot(50, &modal, &QEventLoop::quit);
    modal.exec();
    order.push_back("do it ends");
    return 0;
  };
  // `doIt` must stay alive until this selector's handler is cleared further down.
  onSelector("Do It", &doIt);
  std::vector<std::pair<QString, int>> finished;
  QObject::connect(window.get(), &MainWindow::pluginCallFinished,
                   [&](const QString&, const QString& selector, int result) { finished.emplace_back(selector, result); });
  run->trigger();
  // An empty order right after trigger() shows the plug-in call is deferred to the event loop.
  EXPECT_TRUE(order.empty()) << "the call must not run inside the menu's trigger";
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
  EXPECT_EQ(order, (std::vector<std::string>{"do it begins", "do it ends", "queued work"}));
  // The signal carries the selector and the plug-in's result.
  EXPECT_EQ(finished[0], std::make_pair(QStringLiteral("Do It"), 0));

  about->trigger();
  ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }));
  const auto& log = host->callLog();
  // At least three entries, so reading the second-to-last one stays in range.
  ASSERT_GE(log.size(), 3u);
  // Do It is logged with the automation caller and About with the interface caller.
  EXPECT_EQ(log[log.size() - 2].caller, easel::kAutomationCaller);
  EXPECT_EQ(log[log.size() - 2].selector, "Do It");
  EXPECT_EQ(log.back().caller, easel::kInterfaceCaller);
  EXPECT_EQ(log.back().selector, "About");
  easel::test::fixture().on("Do It", nullptr, nullptr);

  // An error answer is shown; a plug-in that has shut down can no longer be chosen.
  std::function<HostErr()> failing = [] { return HostErr{-108}; };
  onSelector("Do It", &failing);
  QString problem;
  QObject::connect(window.get(), &MainWindow::problemShown, [&](const QString& text) { problem = text; });
  // Asks for the automation by plug-in name directly, not through the menu action.
  window->runAutomation(QStringLiteral("easel_fixture"));
  ASSERT_TRUE(waitFor([&] { return !problem.isEmpty(); }));
  // The shown problem must include the plug-in's error number.
  EXPECT_NE(problem.indexOf(QStringLiteral("-108")), -1) << problem.toStdString();
  easel::test::fixture().on("Do It", nullptr, nullptr);

  // After shutdown and a sync, the Automate item is still listed but disabled.
  host->shutdown();
  window->syncNow();
  run = item(topMenu(bar, QStringLiteral("Automate")), QStringLiteral("easel_fixture"));
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->isEnabled());
}

TEST_F(GuiTest, DocumentsShowInTabsWithTitleAndFactsAndFollowTheStore) {
  // A 40 by 30 red 8-bit RGB picture and a 20 by 10 single-band 16-bit grey one.
  const fs::path rgb = makePicture(dir, "Red Square.png", 40, 30, {255, 0, 0});
  const fs::path grey = makePicture(dir, "grey16.tif", 20, 10, {30000}, VIPS_INTERPRETATION_GREY16, VIPS_FORMAT_USHORT);
  // openFiles returns how many files it opened.
  EXPECT_EQ(window->openFiles({QString::fromStdString(rgb.string()), QString::fromStdString(grey.string())}), 2);
  QTabWidget* tabs = window->documentTabs();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Red Square.png"));
  // The last file opened becomes the current tab, and the window title puts its name before an em
  // dash and "easel".
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("grey16.tif \u2014 easel"));
  EXPECT_EQ(window->documentInfoText(),
            QStringLiteral("20 \u00d7 10 pixels \u00b7 Grayscale \u00b7 16 bits/channel \u00b7 300 ppi"));

  // Choosing a tab makes its document the host's current one.
  tabs->setCurrentIndex(0);
  easel::Document* red = host->documents().current();
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->title, "Red Square.png");
  EXPECT_EQ(window->documentInfoText(), QStringLiteral("40 \u00d7 30 pixels \u00b7 RGB \u00b7 8 bits/channel \u00b7 300 ppi"));
  DocumentView* view = window->viewFor(red->id);
  ASSERT_NE(view, nullptr);
  // The preview arrives later, so the test waits until it is set before checking its size and
  // colour.
  ASSERT_TRUE(waitFor([&] { return !view->preview().isNull(); }));
  // A picture this small keeps its own size in the preview.
  EXPECT_EQ(view->preview().size(), QSize(40, 30));
  EXPECT_EQ(view->preview().pixelColor(5, 5), QColor(255, 0, 0));

  // Scripts change the store behind the window's back: a duplicate appears and becomes
  // current, an edit replaces the pixels, a close takes the tab away.
  auto copy = host->documents().duplicate(red->id);
  ASSERT_TRUE(copy);
  const int32_t copyId = copy.value()->id;
  // Replaces the copy's pixels with an 8 by 4 black RGB image, so the info text and preview must
  // follow the new size.
  copy.value()->image = vips::VImage::black(8, 4, vips::VImage::option()->set("bands", 3)).copy(
      vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  window->syncNow();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Red Square.png copy"));
  EXPECT_TRUE(window->documentInfoText().startsWith(QStringLiteral("8 \u00d7 4 pixels \u00b7 RGB")))
      << window->documentInfoText().toStdString();
  DocumentView* copyView = window->viewFor(copyId);
  ASSERT_NE(copyView, nullptr);
  // The copy's preview is redrawn asynchronously; the test waits for the new size to appear.
  ASSERT_TRUE(waitFor([&] { return copyView->preview().size() == QSize(8, 4); }));
  EXPECT_EQ(copyView->preview().pixelColor(1, 1), QColor(0, 0, 0));
  ASSERT_TRUE(host->documents().close(copyId));
  window->syncNow();
  EXPECT_EQ(tabs->count(), 2);
  // Closing in the store removes both the tab and the window's view for that id.
  EXPECT_EQ(window->viewFor(copyId), nullptr);
}

TEST_F(GuiTest, OpeningWhatIsNotAPictureSaysSoAndOpensTheRest) {
  const fs::path text = dir / "notes.jpg";
  // A text file with a picture suffix, so it fails to load as an image.
  std::ofstream(text) << "not a picture";
  const fs::path good = makePicture(dir, "ok.png", 4, 4, {0, 128, 255});
  QString problem;
  QObject::connect(window.get(), &MainWindow::problemShown, [&](const QString& t) { problem = t; });
  // One unreadable file, one that does not exist, and one good picture: only the good one opens.
  // One problem message names both failures.
  EXPECT_EQ(window->openFiles({QString::fromStdString(text.string()), QString::fromStdString((dir / "missing.png").string()),
                               QString::fromStdString(good.string())}),
            1);
  EXPECT_EQ(window->documentTabs()->count(), 1);
  EXPECT_NE(problem.indexOf(QStringLiteral("notes.jpg")), -1) << problem.toStdString();
  EXPECT_NE(problem.indexOf(QStringLiteral("missing.png")), -1) << problem.toStdString();
  // The box is left open on purpose; TearDown destroys it along with the window.
  EXPECT_NE(openBox(QStringLiteral("problem")), nullptr);
}

TEST_F(GuiTest, CloseAsksBeforeLosingChangesAndFileCloseClosesTheCurrent) {
  const fs::path a = makePicture(dir, "a.png", 4, 4, {10, 20, 30});
  const fs::path b = makePicture(dir, "b.png", 4, 4, {10, 20, 30});
  ASSERT_EQ(window->openFiles({QString::fromStdString(a.string()), QString::fromStdString(b.string())}), 2);
  // The current document is b, the last one opened.
  host->documents().current()->modified = true;  // b, changed by a script

  QAction* close = item(topMenu(window->menuBar(), QStringLiteral("File")), QStringLiteral("Close"));
  ASSERT_NE(close, nullptr);
  close->trigger();
  // The confirmation box is up right after trigger(), with no wait in between.
  QMessageBox* ask = openBox(QStringLiteral("confirmClose"));
  ASSERT_NE(ask, nullptr) << "a changed document must not close without asking";
  // Cancel keeps both documents open.
  ask->button(QMessageBox::Cancel)->click();
  // The result is not asserted; this only gives the dismissed box time to close.
  waitFor([&] { return openBox(QStringLiteral("confirmClose")) == nullptr; });
  EXPECT_EQ(host->documents().count(), 2u);

  close->trigger();
  ask = openBox(QStringLiteral("confirmClose"));
  ASSERT_NE(ask, nullptr);
  // The discard button is located by its text.
  for (QAbstractButton* button : ask->buttons())
    if (button->text() == QStringLiteral("Close Without Saving")) button->click();
  ASSERT_TRUE(waitFor([&] { return host->documents().count() == 1u; }));
  EXPECT_EQ(window->documentTabs()->count(), 1);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("a.png \u2014 easel"));

  // Unchanged: closes at once; with none left the window says how to open one.
  EXPECT_TRUE(window->closeCurrentDocument());
  // With no documents left, the title goes back to "easel", the info text is empty, and a further
  // close returns false.
  EXPECT_EQ(host->documents().count(), 0u);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("easel"));
  EXPECT_TRUE(window->documentInfoText().isEmpty());
  EXPECT_FALSE(window->closeCurrentDocument());
}

TEST_F(GuiTest, DroppedPictureFilesOpenAndOtherAddressesAreRefused) {
  const fs::path picture = makePicture(dir, "dropped.png", 6, 6, {1, 2, 3});
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("http://127.0.0.1:9/picture.png"))});
  // A drag carrying only a remote URL is refused at drag-enter.
  QDragEnterEvent enterRemote(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enterRemote);
  EXPECT_FALSE(enterRemote.isAccepted());

  QMimeData local;
  // A mix of one local picture and one remote URL is accepted. After the drop only the local file
  // opens.
  local.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string())),
                 QUrl(QStringLiteral("http://127.0.0.1:9/picture.png"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &local, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  // The dropped file opens asynchronously, so the test waits for the document count to change.
  ASSERT_TRUE(waitFor([&] { return host->documents().count() == 1u; }));
  EXPECT_EQ(host->documents().current()->title, "dropped.png");
  // Syncs so the tab bar reflects the newly opened document.
  window->syncNow();
  EXPECT_EQ(window->documentTabs()->tabText(0), QStringLiteral("dropped.png"));
}

// What the view shows for the kinds of pictures a document may hold.
TEST(Preview, RendersEveryModeAsEightBitColourScaledToFit) {
  struct Row {
    const char* name;
    std::vector<double> pixel;
    VipsInterpretation interpretation;
    VipsBandFormat format;
    easel::ColourMode mode;
    QColor expected;
  };
  // rgb16's 65535 shows as 255. A two-band multichannel picture shows its first band as grey. A
  // fully transparent RGBA pixel shows white.
  const std::vector<Row> rows = {
      {"rgb", {255, 128, 0}, VIPS_INTERPRETATION_sRGB, VIPS_FORMAT_UCHAR, easel::ColourMode::RGB, QColor(255, 128, 0)},
      {"rgb16", {65535, 0, 0}, VIPS_INTERPRETATION_RGB16, VIPS_FORMAT_USHORT, easel::ColourMode::RGB, QColor(255, 0, 0)},
      {"grey", {128}, VIPS_INTERPRETATION_B_W, VIPS_FORMAT_UCHAR, easel::ColourMode::Greyscale, QColor(128, 128, 128)},
      // Fully transparent pixels show the white they sit on.
      {"rgba clear", {0, 0, 0, 0}, VIPS_INTERPRETATION_sRGB, VIPS_FORMAT_UCHAR, easel::ColourMode::RGB, QColor(255, 255, 255)},
      {"multichannel", {200, 10}, VIPS_INTERPRETATION_MULTIBAND, VIPS_FORMAT_UCHAR, easel::ColourMode::Multichannel,
       QColor(200, 200, 200)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row uses a 300 by 100 picture, so a 150 limit gives 150 by 50 with the 3:1 shape kept,
    // and (75, 25) is the centre pixel.
    vips::VImage image = vips::VImage::black(300, 100, vips::VImage::option()->set("bands", static_cast<int>(row.pixel.size())));
    image = (image + row.pixel).cast(row.format).copy(vips::VImage::option()->set("interpretation", row.interpretation));
    const QImage shown = easel::gui::renderPreview(image, row.mode, 150);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(150, 50));
    const QColor c = shown.pixelColor(75, 25);
    // A tolerance of 2 allows for rounding during conversion to 8 bits.
    EXPECT_NEAR(c.red(), row.expected.red(), 2);
    EXPECT_NEAR(c.green(), row.expected.green(), 2);
    EXPECT_NEAR(c.blue(), row.expected.blue(), 2);
  }
  // A size limit of 0 gives a null image.
  EXPECT_TRUE(easel::gui::renderPreview(vips::VImage::black(10, 10), easel::ColourMode::Greyscale, 0).isNull());
}

}  // namespace
