/*
 * Main window of the host: a tab per open document over a placeholder page, a status-bar line
 * describing the current document, and a menu bar drawn by MenuBarView. The document store in Host
 * is the source of truth, and syncDocuments() rebuilds tabs, titles and info from it after each
 * action here and every 250 ms through syncNow(), which also lets the menu bar catch up. Host
 * commands from the menus run directly. Plug-in calls and plug-in menu commands are deferred and
 * handed to the host to run when no plug-in call is active. Closing a document or quitting asks
 * first when changes are unsaved.
 */
#include "easel/gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <set>

#include "easel/gui/document_view.h"

namespace easel::gui {

namespace {

constexpr int kSyncIntervalMs = 250;

QString titleOf(const Document& document) { return QString::fromStdString(document.title); }

// Picks the format from the suffix alone, case-insensitively: "photo.JPEG" gives "jpeg", and
// "scan.tif" gives an empty string, which callers treat as a format easel cannot write.
QString formatName(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == u"png") return QStringLiteral("png");
  if (suffix == u"jpg" || suffix == u"jpeg") return QStringLiteral("jpeg");
  return {};
}

}  // namespace

// Builds the status-bar text, for example "800 × 600 pixels · <mode name> · 1 bit/channel · 300
// ppi" for a one-bit document; other depths read "N bits/channel", and the resolution is rounded
// to a whole number.
QString describeDocument(const Document& document) {
  return QStringLiteral("%1 \u00d7 %2 pixels \u00b7 %3 \u00b7 %4 \u00b7 %5 ppi")
      .arg(document.width())
      .arg(document.height())
      .arg(QString::fromUtf8(colourModeName(document.mode)))
      .arg(document.bitsPerChannel == 1 ? QStringLiteral("1 bit/channel")
                                        : QStringLiteral("%1 bits/channel").arg(document.bitsPerChannel))
      .arg(std::lround(document.resolution));
}

MainWindow::MainWindow(Host& host, QWidget* parent) : QMainWindow(parent), host_(host) {
  setObjectName(QStringLiteral("easelMainWindow"));
  setAcceptDrops(true);
  resize(960, 680);

  auto* empty = new QLabel(QStringLiteral("Open a picture with File \u203a Open..., or drop one here."));
  empty->setAlignment(Qt::AlignCenter);
  empty->setObjectName(QStringLiteral("noDocument"));
  tabs_ = new QTabWidget;
  tabs_->setObjectName(QStringLiteral("documents"));
  tabs_->setAccessibleName(QStringLiteral("Documents"));
  tabs_->setTabsClosable(true);
  tabs_->setDocumentMode(true);
  stack_ = new QStackedWidget;
  // Page 0 is the placeholder shown with no document and page 1 holds the tabs; syncDocuments()
  // switches between them by these positions.
  stack_->addWidget(empty);
  stack_->addWidget(tabs_);
  setCentralWidget(stack_);

  info_ = new QLabel;
  info_->setObjectName(QStringLiteral("documentInfo"));
  statusBar()->addPermanentWidget(info_);

  menus_ = new MenuBarView(host_, menuBar(), this);
  connect(menus_, &MenuBarView::hostCommandChosen, this, &MainWindow::onHostCommand);
  connect(menus_, &MenuBarView::menuCommandChosen, this, &MainWindow::sendMenuCommand);
  connect(menus_, &MenuBarView::automationChosen, this, &MainWindow::runAutomation);
  connect(menus_, &MenuBarView::aboutChosen, this, &MainWindow::showPluginAbout);

  // Choosing a tab makes its document current in the store, then syncDocuments() brings the title
  // and info in line; the byId check skips a tab whose document has already gone.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    auto* view = qobject_cast<DocumentView*>(tabs_->widget(index));
    if (view && host_.documents().byId(view->documentId())) host_.documents().makeCurrent(view->documentId());
    syncDocuments();
  });
  connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) {
    // Goes through closeDocument() unconfirmed, so a changed document asks before it closes.
    if (auto* view = qobject_cast<DocumentView*>(tabs_->widget(index))) closeDocument(view->documentId(), false);
  });

  connect(&syncTimer_, &QTimer::timeout, this, &MainWindow::syncNow);
  syncTimer_.start(kSyncIntervalMs);
  menus_->rebuild();
  syncDocuments();
}

MainWindow::~MainWindow() = default;

DocumentView* MainWindow::viewFor(int32_t documentId) const {
  for (int i = 0; i < tabs_->count(); ++i)
    if (auto* view = qobject_cast<DocumentView*>(tabs_->widget(i)); view && view->documentId() == documentId)
      return view;
  return nullptr;
}

QString MainWindow::documentInfoText() const { return info_->text(); }

void MainWindow::syncNow() {
  syncDocuments();
  menus_->refresh();
}

void MainWindow::syncDocuments() {
  DocumentStore& store = host_.documents();
  const std::vector<Document*> documents = store.all();
  std::set<int32_t> open;
  for (Document* d : documents) open.insert(d->id);

  // Removing and adding tabs moves the current index; the blocker keeps those moves from reaching
  // the currentChanged handler, which would otherwise make some other document current in the
  // store.
  const QSignalBlocker blocker(tabs_);
  // Walks backwards so removing tab i does not shift the indices still to be visited; pages are
  // deleted later because one may still be handling an event.
  for (int i = tabs_->count() - 1; i >= 0; --i) {
    auto* view = qobject_cast<DocumentView*>(tabs_->widget(i));
    if (!view || !open.count(view->documentId())) {
      QWidget* page = tabs_->widget(i);
      tabs_->removeTab(i);
      page->deleteLater();
    }
  }
  for (Document* d : documents) {
    DocumentView* view = viewFor(d->id);
    if (!view) {
      view = new DocumentView(d->id);
      tabs_->addTab(view, titleOf(*d));
    }
    const int index = tabs_->indexOf(view);
    if (tabs_->tabText(index) != titleOf(*d)) tabs_->setTabText(index, titleOf(*d));
    const QString tip = d->path ? QString::fromStdString(d->path->string()) : QStringLiteral("not saved yet");
    if (tabs_->tabToolTip(index) != tip) tabs_->setTabToolTip(index, tip);
    // Called on every sync; the view itself skips rendering when the pixels have not changed.
    view->follow(*d);
  }

  Document* current = store.current();
  if (current) {
    // The store decides which document is current, and the tab bar follows it.
    if (DocumentView* view = viewFor(current->id); view && tabs_->currentWidget() != view) tabs_->setCurrentWidget(view);
    const QString title = titleOf(*current) + (current->modified ? QStringLiteral(" (changed)") : QString()) +
                          QStringLiteral(" \u2014 ") + QApplication::applicationName();
    if (windowTitle() != title) setWindowTitle(title);
    const QString info = describeDocument(*current);
    if (info_->text() != info) info_->setText(info);
    stack_->setCurrentWidget(tabs_);
  } else {
    if (windowTitle() != QApplication::applicationName()) setWindowTitle(QApplication::applicationName());
    info_->clear();
    stack_->setCurrentIndex(0);
  }
}

// Opens each file in turn, collecting failures instead of stopping at the first, and shows them
// together in one message; with three files and one failure it returns 2 and shows one problem
// line.
int MainWindow::openFiles(const QStringList& files) {
  int opened = 0;
  QStringList problems;
  for (const QString& file : files) {
    auto doc = host_.documents().open(file.toStdString());
    if (doc) ++opened;
    else problems << QString::fromStdString(doc.status().message);
  }
  syncDocuments();
  if (!problems.isEmpty()) showProblem(problems.join(QLatin1Char('\n')));
  return opened;
}

bool MainWindow::closeCurrentDocument() {
  Document* current = host_.documents().current();
  if (!current) return false;
  closeDocument(current->id, false);
  return true;
}

void MainWindow::closeDocument(int32_t documentId, bool confirmed) {
  Document* doc = host_.documents().byId(documentId);
  if (!doc) return;
  // With unsaved changes the first call only opens a window-modal question and returns. "Close
  // Without Saving" calls back with confirmed set, and the document is then looked up again by id,
  // so one already closed is ignored. Cancel does nothing.
  if (doc->modified && !confirmed) {
    auto* ask = new QMessageBox(QMessageBox::Warning, QStringLiteral("Close"),
                                QStringLiteral("\u201c%1\u201d has changes that are not saved. Close it anyway?")
                                    .arg(titleOf(*doc)),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("confirmClose"));
    QPushButton* discard = ask->addButton(QStringLiteral("Close Without Saving"), QMessageBox::DestructiveRole);
    ask->addButton(QMessageBox::Cancel);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    connect(ask, &QMessageBox::finished, this, [this, ask, discard, documentId] {
      if (ask->clickedButton() == discard) closeDocument(documentId, true);
    });
    ask->open();
    return;
  }
  // A failed close is reported, and the tabs are synced either way.
  if (Result r = host_.documents().close(documentId); !r) showProblem(QString::fromStdString(r.message));
  syncDocuments();
}

void MainWindow::chooseFilesToOpen() {
  auto* dialog = new QFileDialog(this, QStringLiteral("Open"));
  dialog->setObjectName(QStringLiteral("openDialog"));
  dialog->setFileMode(QFileDialog::ExistingFiles);
  dialog->setNameFilters({QStringLiteral("Pictures (*.jpg *.jpeg *.png *.tif *.tiff *.webp *.gif)"),
                          QStringLiteral("All files (*)")});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList& files) { openFiles(files); });
  dialog->open();
}

void MainWindow::saveCurrentDocument() {
  Document* doc = host_.documents().current();
  if (!doc) return;
  // A saved path with a .png, .jpg or .jpeg suffix is overwritten in that format without asking.
  if (doc->path && !formatName(QString::fromStdString(doc->path->string())).isEmpty()) {
    saveDocumentAs(doc->id, QString::fromStdString(doc->path->string()));
    return;
  }
  // Never saved, or in a format easel does not write: ask where.
  auto* dialog = new QFileDialog(this, QStringLiteral("Save"));
  dialog->setObjectName(QStringLiteral("saveDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({QStringLiteral("JPEG (*.jpg)"), QStringLiteral("PNG (*.png)")});
  dialog->setDefaultSuffix(QStringLiteral("jpg"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The lambda keeps the id, not the pointer, so saveDocumentAs() finds the document again, or
  // does nothing if it closed while the dialog was open.
  const int32_t id = doc->id;
  connect(dialog, &QFileDialog::fileSelected, this, [this, id](const QString& file) { saveDocumentAs(id, file); });
  dialog->open();
}

void MainWindow::saveDocumentAs(int32_t documentId, const QString& file) {
  Document* doc = host_.documents().byId(documentId);
  if (!doc) return;
  const QString format = formatName(file);
  if (format.isEmpty()) {
    showProblem(QStringLiteral("easel saves JPEG (.jpg) and PNG (.png) files only, not %1.").arg(file));
    return;
  }
  SaveOptions options;
  options.format = format == u"png" ? SaveFormat::PNG : SaveFormat::JPEG;
  options.jpegQuality = 10;
  auto saved = saveDocument(*doc, file.toStdString(), options);
  // On success the status bar shows the path returned by saveDocument for five seconds.
  if (!saved) showProblem(QString::fromStdString(saved.status().message));
  else statusBar()->showMessage(QStringLiteral("Saved %1").arg(QString::fromStdString(saved.value().string())), 5000);
  syncDocuments();
}

void MainWindow::onHostCommand(HostCommand command) {
  switch (command) {
    case HostCommand::Open: chooseFilesToOpen(); break;
    case HostCommand::Close: closeCurrentDocument(); break;
    case HostCommand::Save: saveCurrentDocument(); break;
    case HostCommand::Quit: close(); break;
    case HostCommand::About: {
      auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("About easel"),
                                  QStringLiteral("easel is a small image host that loads automation plug-ins, "
                                                 "offers them its suites and menu bar, and carries out "
                                                 "scripts sent to \u201c%1\u201d.")
                                      .arg(QString::fromStdString(host_.options().appName)),
                                  QMessageBox::Ok, this);
      box->setObjectName(QStringLiteral("aboutEasel"));
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
      break;
    }
    case HostCommand::Help: {
      auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("easel Help"),
                                  QStringLiteral("Open pictures with File \u203a Open... or by dropping them on "
                                                 "the window. Automate lists the plug-ins in %1; choosing one runs "
                                                 "it on the current document. Plug-ins may add menus of their own.")
                                      .arg(QString::fromStdString(host_.options().pluginsDir.string())),
                                  QMessageBox::Ok, this);
      box->setObjectName(QStringLiteral("easelHelp"));
      box->setAttribute(Qt::WA_DeleteOnClose);
      box->open();
      break;
    }
    case HostCommand::Undo: break;  // easel keeps no history; the item is disabled
  }
}

void MainWindow::runAutomation(const QString& pluginName) {
  callPlugin(pluginName, kAutomationCaller, "Do It");
}

void MainWindow::showPluginAbout(const QString& pluginName) {
  callPlugin(pluginName, kInterfaceCaller, "About");
}

// Shared by the Automate and About items. The zero-delay timer lets the triggering menu action
// return first, then the host is handed the work to run once no plug-in call is in progress. The
// plug-in is looked up by name only then, so one that has shut down since the menu was drawn gets
// a message instead of a call.
void MainWindow::callPlugin(const QString& pluginName, const char* caller, const char* selector) {
  QPointer<MainWindow> self(this);
  const std::string callerText = caller, selectorText = selector;
  QTimer::singleShot(0, this, [self, pluginName, callerText, selectorText] {
    self->host_.runWhenNoPluginCall([self, pluginName, callerText, selectorText] {
      if (!self) return;
      Plugin* plugin = self->host_.plugin(pluginName.toStdString());
      if (!plugin || plugin->isShutDown()) {
        self->showProblem(QStringLiteral("The plug-in \u201c%1\u201d is not running.").arg(pluginName));
        return;
      }
      const int32_t result = self->host_.call(*plugin, callerText, selectorText);
      // The window may have been destroyed during the call, so self is checked again before it is
      // used.
      if (!self) return;
      if (result != 0)
        self->showProblem(QStringLiteral("%1 answered \u201c%2\u201d with the error %3.")
                              .arg(pluginName, QString::fromStdString(selectorText))
                              .arg(result));
      // The plug-in may have changed documents or menus, so both are brought up to date before
      // listeners hear the result.
      self->syncNow();
      emit self->pluginCallFinished(pluginName, QString::fromStdString(selectorText), result);
    });
  });
}

// Uses the same deferral as callPlugin(); the id goes to the host's menu dispatch, and a nonzero
// result is reported together with the id.
void MainWindow::sendMenuCommand(uint32_t commandId) {
  QPointer<MainWindow> self(this);
  QTimer::singleShot(0, this, [self, commandId] {
    self->host_.runWhenNoPluginCall([self, commandId] {
      if (!self) return;
      const int32_t result = self->host_.dispatchMenuCommand(commandId);
      if (!self) return;
      if (result != 0) self->showProblem(QStringLiteral("The menu command %1 was not handled (%2).").arg(commandId).arg(result));
      self->syncNow();
      // An empty plug-in name marks a menu command rather than a plug-in call.
      emit self->pluginCallFinished(QString(), QStringLiteral("menu command %1").arg(commandId), result);
    });
  });
}

// The text appears both for ten seconds in the status bar and in a non-blocking, window-modal box
// that deletes itself when closed.
void MainWindow::showProblem(const QString& text) {
  statusBar()->showMessage(text, 10000);
  auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("problem"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->open();
  emit problemShown(text);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  int unsaved = 0;
  for (Document* d : host_.documents().all())
    if (d->modified) ++unsaved;
  // The first close with unsaved documents is refused and a question is shown. "Quit Without
  // Saving" sets quitConfirmed_ and calls close() again, which then passes. Once set, the flag
  // stays set.
  if (unsaved > 0 && !quitConfirmed_) {
    event->ignore();
    auto* ask = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quit"),
                                unsaved == 1 ? QStringLiteral("One document has changes that are not saved. Quit anyway?")
                                             : QStringLiteral("%1 documents have changes that are not saved. Quit anyway?")
                                                   .arg(unsaved),
                                QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("confirmQuit"));
    QPushButton* quit = ask->addButton(QStringLiteral("Quit Without Saving"), QMessageBox::DestructiveRole);
    ask->addButton(QMessageBox::Cancel);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowModality(Qt::WindowModal);
    connect(ask, &QMessageBox::finished, this, [this, ask, quit] {
      if (ask->clickedButton() != quit) return;
      quitConfirmed_ = true;
      close();
    });
    ask->open();
    return;
  }
  event->accept();
  // Stops the timer so no sync runs while the window is going away.
  syncTimer_.stop();
  emit closed();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>{};
  // Accepted only when at least one dragged item is a local file; remote URLs alone are refused.
  if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList files;
  if (event->mimeData())
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) files << url.toLocalFile();
  // Non-local URLs are skipped silently; if no file is left, the drop is ignored.
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  // Opened after the drop has finished, so the source application is not kept waiting.
  QTimer::singleShot(0, this, [this, files] { openFiles(files); });
}

}  // namespace easel::gui
