// A text the host plug-in hands to the interface module. The module reads only `text`
// (NUL-terminated UTF-8) and gives the holder back with IPluginController::ReleaseString;
// the holder and its text belong to the plug-in, which alone makes and frees them.
#pragma once

#include <cstddef>
#include <type_traits>

namespace com::Mirrowdale::Quorvelle {

struct StringHolder {
  // Must stay the first field: the module's compiled code reads the text at offset 0.
  const char* text;
  // Bytes of text before the NUL; for the plug-in's own bookkeeping.
  std::size_t length;
};

static_assert(std::is_standard_layout_v<StringHolder>);
static_assert(offsetof(StringHolder, text) == 0);

}  // namespace com::Mirrowdale::Quorvelle
