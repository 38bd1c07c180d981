// Texts users see. A module keeps its own string table (a compiled Qt translation made
// with id-based keys) and looks keys up in it directly: the process-wide translation
// would search every table loaded into the host, where ids of others could clash. A key
// the table lacks reads as the key itself, blanks included.
//
// Formats use printf-like placeholders: %@ (any text), %d / %i / %ld / %lld (a whole
// number), %u (an unsigned one), %% (a percent sign), and positional forms such as %2$@.
// They are filled in one pass, so text put in is never read as a placeholder again.
#pragma once

#include <QString>
#include <QTranslator>
#include <QVariantList>

#include <memory>

#include "quorvelle/appkit/export.h"
#include "quorvelle/appkit/status.h"

namespace quorvelle::appkit {

class QUORVELLE_APPKIT_EXPORT StringTable {
 public:
  StringTable();
  ~StringTable();

  // Loads a .qm file; on failure the table stays empty (every key reads as itself).
  Status load(const QString& qmPath);
  bool isLoaded() const { return loaded_; }

  QString lookup(const QString& key) const;

 private:
  std::unique_ptr<QTranslator> translator_;
  bool loaded_ = false;
};

// Placeholders without a matching argument are left as they stand.
QUORVELLE_APPKIT_EXPORT QString formatString(const QString& format, const QVariantList& arguments);

}  // namespace quorvelle::appkit
