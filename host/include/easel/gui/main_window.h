// easel's main window (the program without --headless): the open documents in tabs, each
// scaled to fit, their size, mode and depth in the status bar, and the menu bar drawn from
// the host's menu model. It follows the host rather than owning anything: documents opened,
// changed or closed by scripts show up on their own, and what plug-ins put in the menu model
// appears in the bar.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdint>

#include "easel/gui/menu_bar_view.h"
#include "easel/host.h"

class QLabel;
class QStackedWidget;
class QTabWidget;

namespace easel::gui {

class DocumentView;

// "640 × 400 pixels · RGB · 8 bits/channel · 300 ppi": the status bar's text for a document.
QString describeDocument(const Document& document);

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Host& host, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens each file as a document; files that cannot be opened are named in one message.
  // Returns how many opened.
  int openFiles(const QStringList& files);
  // Closes the current document; one with unsaved changes is closed only after the user
  // agrees. False when there was nothing to close.
  bool closeCurrentDocument();
  // Sends "Do It" to the named plug-in (with the automation caller), or "About" (with the
  // interface caller), as soon as no other plug-in call is running. The call is made from
  // the event loop, never from inside the menu's own handling, because the plug-in may run
  // a modal loop of its own.
  void runAutomation(const QString& pluginName);
  void showPluginAbout(const QString& pluginName);
  // Sends a menu command to the handlers in the host's menu model, the same way.
  void sendMenuCommand(uint32_t commandId);

  // Brings tabs, title, status bar and menu bar up to date with the host now (a timer does
  // it on its own a few times a second).
  void syncNow();

  QTabWidget* documentTabs() const { return tabs_; }
  DocumentView* viewFor(int32_t documentId) const;
  QString documentInfoText() const;
  MenuBarView& menus() { return *menus_; }

 signals:
  // A call into a plug-in made from the window has returned.
  void pluginCallFinished(const QString& pluginName, const QString& selector, int result);
  // A problem was shown to the user (also in the status bar).
  void problemShown(const QString& text);
  // The window was closed for good: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void onHostCommand(HostCommand command);
  void chooseFilesToOpen();
  void saveCurrentDocument();
  void saveDocumentAs(int32_t documentId, const QString& file);
  void closeDocument(int32_t documentId, bool confirmed);
  void syncDocuments();
  void showProblem(const QString& text);
  void callPlugin(const QString& pluginName, const char* caller, const char* selector);

  Host& host_;
  QTabWidget* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* info_ = nullptr;
  MenuBarView* menus_ = nullptr;
  QTimer syncTimer_;
  bool quitConfirmed_ = false;
};

}  // namespace easel::gui
