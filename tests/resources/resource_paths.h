// Where the staged resources and their sources are, as the build configured them.
#pragma once

#include <QString>

namespace quorvelle::test {

inline QString stagedResources() { return QStringLiteral(QUORVELLE_UI_RESOURCES_DIR); }
inline QString stagedResource(const char* name) {
  return stagedResources() + QLatin1Char('/') + QString::fromUtf8(name);
}
inline QString resourceSources() { return QStringLiteral(QUORVELLE_RESOURCES_SOURCE_DIR); }

// The test program's one application object (QCoreApplication, QGuiApplication or
// QApplication), made on first use; Qt keeps argc and argv, so they live as long as it does.
template <class Application>
Application& application(const char* programName) {
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(programName), nullptr};
  static auto* instance = new Application(argc, argv);
  return *instance;
}

}  // namespace quorvelle::test
