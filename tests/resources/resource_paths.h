// Where the staged resources and their sources are, as the build configured them.
#pragma once

#include <QString>

namespace quorvelle::test {

inline QString stagedResources() { return QStringLiteral(QUORVELLE_UI_RESOURCES_DIR); }
inline QString stagedResource(const char* name) {
  return stagedResources() + QLatin1Char('/') + QString::fromUtf8(name);
}
inline QString resourceSources() { return QStringLiteral(QUORVELLE_RESOURCES_SOURCE_DIR); }

}  // namespace quorvelle::test
