#include "vips_support.h"

#include <mutex>

namespace easel {

void ensureVipsStarted() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (VIPS_INIT("easel") != 0) vips_error_exit("cannot start libvips");
    // Documents are small and read whole; a cache would only hold on to deleted files' pixels.
    vips_cache_set_max(0);
  });
}

std::string lastVipsError(const vips::VError& error) {
  std::string text = error.what();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  vips_error_clear();
  return text;
}

}  // namespace easel
