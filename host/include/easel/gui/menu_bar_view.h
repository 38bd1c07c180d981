// easel's window menu bar, drawn from the host's menu model so that what plug-ins put in the
// model (their own top-level menus, items added to the host's menus) shows where they put it.
// The window adds two things of its own: "Automate", listing the loaded automation
// plug-ins, and an "About <plug-in>..." entry per plug-in at the end of "Help".
#pragma once

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

#include "easel/host.h"

namespace easel::gui {

// The host's own commands, as its menu model carries them.
enum class HostCommand : uint32_t {
  About = 0x61626F75,  // 'abou'
  Quit = 0x71756974,   // 'quit'
  Open = 0x6F70656E,   // 'open'
  Close = 0x636C6F73,  // 'clos'
  Save = 0x73617665,   // 'save'
  Help = 0x68656C70,   // 'help'
  Undo = 0x756E646F,   // 'undo'
};
bool isHostCommand(uint32_t commandId);

class MenuBarView : public QObject {
  Q_OBJECT
 public:
  MenuBarView(Host& host, QMenuBar* bar, QObject* parent = nullptr);

  // Redraws the bar when the model or the plug-ins changed since the last drawing. Never
  // while a menu is open (its actions would vanish under the pointer). True when redrawn.
  bool refresh();
  // Redraws unconditionally.
  void rebuild();

  // The model and plug-in state the current drawing was made from, as comparable text.
  std::string modelSignature() const;

 signals:
  void hostCommandChosen(easel::gui::HostCommand command);
  // An item a plug-in owns (or added to a host menu): its command goes to the model's handlers.
  void menuCommandChosen(uint32_t commandId);
  void automationChosen(const QString& pluginName);
  void aboutChosen(const QString& pluginName);

 private:
  void fill(QMenu* target, Menu& source, int depth);
  void addAutomateMenu();
  void addPluginAbouts(QMenu* help);

  Host& host_;
  QPointer<QMenuBar> bar_;
  std::string drawn_;
};

}  // namespace easel::gui
