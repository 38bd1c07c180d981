// What the document window shows of a picture: an 8-bit sRGB rendition, scaled down so its
// longest side is at most `maxSide`, transparency flattened onto white. Any colour mode and
// depth a document may hold is accepted; channels that cannot be shown as colour show as grey.
#pragma once

#pragma push_macro("signals")
#undef signals
#include <vips/vips8>
#pragma pop_macro("signals")

#include <QImage>

#include "easel/document.h"

namespace easel::gui {

// Null QImage when libvips cannot render it (the view then says so instead of a picture).
// Safe to call on a worker thread: it only reads the image it is given.
QImage renderPreview(vips::VImage image, ColourMode mode, int maxSide);

}  // namespace easel::gui
