/*
 * Mirrors the host's menu model into a Qt menu bar. modelSignature() flattens the menu tree and
 * each plug-in's name, running state and startup result into a string. refresh() rebuilds only
 * when that string differs from the last one drawn and no popup is open, so a timer can call it
 * often. rebuild() recreates the bar's menus, with an Automate menu after File and plug-in about
 * items under Help. Triggered items emit one of four signals: host commands, other menu commands,
 * automation runs and about boxes.
 */
#include "easel/gui/menu_bar_view.h"

#include <QApplication>
#include <QMenu>

namespace easel::gui {

// An arbitrary id is cast to the enum; only ids equal to one of the seven listed commands give
// true, and any other id is treated by callers as a plug-in's menu command.
bool isHostCommand(uint32_t commandId) {
  switch (static_cast<HostCommand>(commandId)) {
    case HostCommand::About:
    case HostCommand::Quit:
    case HostCommand::Open:
    case HostCommand::Close:
    case HostCommand::Save:
    case HostCommand::Help:
    case HostCommand::Undo: return true;
  }
  return false;
}

namespace {

// Menu texts are shown as written: an '&' is a character, not a shortcut marker.
QString shown(const std::string& text) {
  // For example "Save & Close" becomes "Save && Close", which Qt shows with a single '&'.
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Writes "[id:title|text#command/attributes...]" with each submenu nested after its item; from
// depth 16 on, items are no longer written.
void describe(const Menu& menu, std::string& out, int depth) {
  out += "[" + std::to_string(menu.id()) + ":" + menu.title();
  if (depth < 16) {
    for (const MenuItem& item : menu.items()) {
      out += "|" + item.text + "#" + std::to_string(item.commandId) + "/" + std::to_string(item.attributes);
      if (item.submenu) describe(*item.submenu, out, depth + 1);
    }
  }
  out += "]";
}

// Qt's accessibility bridge keeps names of plain menu texts; a separator needs no name.
constexpr int kMaxDepth = 16;

}  // namespace

MenuBarView::MenuBarView(Host& host, QMenuBar* bar, QObject* parent) : QObject(parent), host_(host), bar_(bar) {}

std::string MenuBarView::modelSignature() const {
  std::string out;
  describe(host_.menuBar().root(), out, 0);
  for (Plugin* p : host_.plugins())
    out += "{" + p->name() + (p->isShutDown() ? "-" : "+") + std::to_string(p->startupResult()) + "}";
  return out;
}

bool MenuBarView::refresh() {
  // Skipped while a popup is open, so the menu the user is looking at is not torn down; a later
  // call catches up.
  if (!bar_ || QApplication::activePopupWidget()) return false;
  if (modelSignature() == drawn_) return false;
  rebuild();
  return true;
}

void MenuBarView::rebuild() {
  if (!bar_) return;
  // Recorded first, so refresh() compares against the model this bar was built from.
  drawn_ = modelSignature();
  // Old menus go later: this may run from a slot of one of their actions.
  for (QAction* action : bar_->actions()) {
    bar_->removeAction(action);
    if (QMenu* menu = action->menu()) menu->deleteLater();
    else action->deleteLater();
  }
  bool first = true;
  bool haveHelp = false;
  for (Menu* menu : host_.menuBar().topLevelMenus()) {
    // The first menu is the application's own: it carries the program's name here.
    const QString title = first ? QApplication::applicationName() : shown(menu->title());
    QMenu* qmenu = new QMenu(title, bar_);
    qmenu->setObjectName(first ? QStringLiteral("applicationMenu") : QString::fromStdString(menu->title()));
    // Help is recognised by the exact title "Help"; the first menu never counts, even if so
    // titled.
    const bool isHelp = !first && menu->title() == "Help";
    fill(qmenu, *menu, 0);
    if (isHelp) {
      addPluginAbouts(qmenu);
      haveHelp = true;
    }
    bar_->addMenu(qmenu);
    if (!first && menu->title() == "File") addAutomateMenu();
    first = false;
  }
  if (!haveHelp && !host_.plugins().empty()) {
    // A bar built without "Help" still lets the user reach the plug-ins' about boxes.
    QMenu* help = new QMenu(QStringLiteral("Help"), bar_);
    help->setObjectName(QStringLiteral("Help"));
    addPluginAbouts(help);
    bar_->addMenu(help);
  }
}

void MenuBarView::fill(QMenu* target, Menu& source, int depth) {
  // Only the top level of the first menu gets the About and Quit texts with the program's name.
  const bool applicationMenu = depth == 0 && &source == host_.menuBar().topLevelMenus().front();
  for (const MenuItem& item : source.items()) {
    // A submenu at kMaxDepth or deeper is not descended; its item falls through and is handled
    // like a plain item.
    if (item.submenu && depth < kMaxDepth) {
      QMenu* sub = target->addMenu(shown(item.submenu->title().empty() ? item.text : item.submenu->title()));
      fill(sub, *item.submenu, depth + 1);
      continue;
    }
    // An empty text or a single "-" becomes a separator, whatever its command.
    if (item.text.empty() || item.text == "-") {
      target->addSeparator();
      continue;
    }
    QString text = shown(item.text);
    const uint32_t command = item.commandId;
    if (applicationMenu && command == static_cast<uint32_t>(HostCommand::About))
      text = QStringLiteral("About ") + QApplication::applicationName();
    else if (applicationMenu && command == static_cast<uint32_t>(HostCommand::Quit))
      text = QStringLiteral("Quit ") + QApplication::applicationName();
    QAction* action = target->addAction(text);
    if (command == static_cast<uint32_t>(HostCommand::Quit)) action->setShortcut(QKeySequence::Quit);
    if (command == static_cast<uint32_t>(HostCommand::Open)) action->setShortcut(QKeySequence::Open);
    if (command == static_cast<uint32_t>(HostCommand::Close)) action->setShortcut(QKeySequence::Close);
    if (command == static_cast<uint32_t>(HostCommand::Save)) action->setShortcut(QKeySequence::Save);
    if (command == 0 || command == static_cast<uint32_t>(HostCommand::Undo)) {
      // Nothing to send (an item without a command), or nothing easel can do (it keeps no history).
      action->setEnabled(false);
      continue;
    }
    if (isHostCommand(command)) {
      connect(action, &QAction::triggered, this,
              [this, command] { emit hostCommandChosen(static_cast<HostCommand>(command)); });
    } else {
      connect(action, &QAction::triggered, this, [this, command] { emit menuCommandChosen(command); });
    }
  }
}

void MenuBarView::addAutomateMenu() {
  QMenu* automate = new QMenu(QStringLiteral("Automate"), bar_);
  automate->setObjectName(QStringLiteral("Automate"));
  for (Plugin* p : host_.plugins()) {
    QAction* action = automate->addAction(shown(p->name()));
    // A plug-in that did not start, or has shut down, cannot run.
    action->setEnabled(!p->isShutDown() && p->startupResult() == 0);
    const QString name = QString::fromStdString(p->name());
    connect(action, &QAction::triggered, this, [this, name] { emit automationChosen(name); });
  }
  // An empty Automate menu still shows one disabled line rather than nothing.
  if (automate->isEmpty()) automate->addAction(QStringLiteral("No plug-ins loaded"))->setEnabled(false);
  bar_->addMenu(automate);
}

void MenuBarView::addPluginAbouts(QMenu* help) {
  bool separated = false;
  for (Plugin* p : host_.plugins()) {
    // One separator at most, before the first plug-in entry, and only when the menu already has
    // items.
    if (!separated && !help->isEmpty()) help->addSeparator();
    separated = true;
    QAction* action = help->addAction(QStringLiteral("About ") + shown(p->name()) + QStringLiteral("..."));
    action->setEnabled(!p->isShutDown() && p->startupResult() == 0);
    const QString name = QString::fromStdString(p->name());
    connect(action, &QAction::triggered, this, [this, name] { emit aboutChosen(name); });
  }
}

}  // namespace easel::gui
