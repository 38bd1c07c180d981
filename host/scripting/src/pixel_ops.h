// The pixel work behind the document commands of scripts. Each edit replaces the document's
// image (libvips images never change), so a duplicate keeps sharing its source's pixels
// until the first edit, and the source is never touched.
#pragma once

#include "easel/document.h"
#include "easel/result.h"

namespace easel::scripting {

// Resamples to exactly width × height pixels (each at least 1). Transparency is resampled
// premultiplied, so edges do not darken.
Result resizeImage(Document& doc, int width, int height);

// To RGB from any other mode, colour managed: CMYK through its embedded profile (or a
// generic CMYK profile when it has none), Lab through the profile connection space, grey,
// bitmap and indexed by their values. The result is tagged sRGB; depth is kept (bitmap
// becomes 8-bit). An RGB document is left as it is.
Result convertToRGB(Document& doc);

// To 8 or 16 bits per channel, values scaled to the new range with rounding.
Result setBitsPerChannel(Document& doc, int bits);

}  // namespace easel::scripting
