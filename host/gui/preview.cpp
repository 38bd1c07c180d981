/*
 * Turns a document's image into a small 8-bit RGB QImage. renderPreview() shrinks it to the
 * requested side, flattens alpha onto white, converts to sRGB or grey, forces three bands and
 * copies the pixels out; any vips error gives a null image.
 */
#include "easel/gui/preview.h"

#include <glib.h>

#include <algorithm>

namespace easel::gui {

namespace {

// Colour management may refuse exotic inputs; the picture is still worth seeing as grey.
vips::VImage toSrgb(vips::VImage image, ColourMode mode) {
  // Multichannel and indexed images show only their first band, with 16-bit values shifted down to
  // 8 bits.
  if (mode == ColourMode::Multichannel || mode == ColourMode::Indexed)
    return image.extract_band(0).cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", image.format() == VIPS_FORMAT_USHORT));
  try {
    return image.colourspace(VIPS_INTERPRETATION_sRGB);
  } catch (const vips::VError&) {
    vips::VImage grey = image.extract_band(0);
    if (grey.format() == VIPS_FORMAT_USHORT) grey = grey.cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", true));
    return grey.cast(VIPS_FORMAT_UCHAR);
  }
}

}  // namespace

QImage renderPreview(vips::VImage image, ColourMode mode, int maxSide) {
  if (maxSide <= 0 || image.width() <= 0 || image.height() <= 0) return {};
  try {
    const int longest = std::max(image.width(), image.height());
    // The longest side sets the scale: 4000×3000 with a side of 512 scales by 0.128 to 512×384;
    // smaller images keep their size.
    if (longest > maxSide) image = image.resize(static_cast<double>(maxSide) / longest);
    if (image.has_alpha() && mode != ColourMode::Multichannel)
{
      // White is the format's full value: 65535 for 16-bit, 1.0 for float or double, otherwise
      // 255.
      const double white = image.format() == VIPS_FORMAT_USHORT ? 65535.0
                           : (image.format() == VIPS_FORMAT_FLOAT || image.format() == VIPS_FORMAT_DOUBLE) ? 1.0
                                                                                                            : 255.0;
      image = image.flatten(vips::VImage::option()->set("background", std::vector<double>{white}));
    }
    image = toSrgb(image, mode);
    if (image.bands() < 3) {
      const vips::VImage grey = image.extract_band(0);
      image = vips::VImage::bandjoin({grey, grey, grey});
    } else if (image.bands() > 3) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    size_t length = 0;
    void* pixels = image.write_to_memory(&length);
    const int w = image.width(), h = image.height();
    QImage out;
    if (pixels && length == static_cast<size_t>(w) * static_cast<size_t>(h) * 3)
      out = QImage(static_cast<const uchar*>(pixels), w, h, w * 3, QImage::Format_RGB888).copy();
    g_free(pixels);
    return out;
  } catch (const vips::VError&) {
    return {};
  }
}

}  // namespace easel::gui
