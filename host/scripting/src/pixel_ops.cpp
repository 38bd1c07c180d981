#include "pixel_ops.h"

#include <hostsdk/errors.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace easel::scripting {

namespace {

std::string vipsMessage(const vips::VError& e) {
  std::string m = e.what();
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  vips_error_clear();
  return m;
}

bool isSixteen(const vips::VImage& image) {
  return image.format() == VIPS_FORMAT_USHORT || image.format() == VIPS_FORMAT_SHORT;
}

std::vector<unsigned char> builtInProfile(const char* name) {
  VipsBlob* blob = nullptr;
  if (vips_profile_load(name, &blob, nullptr) != 0 || !blob) {
    vips_error_clear();
    return {};
  }
  size_t length = 0;
  const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob, &length));
  std::vector<unsigned char> bytes(data, data + length);
  vips_area_unref(VIPS_AREA(blob));
  return bytes;
}

// Replaces the embedded profile of both the document and its pixels.
void tagProfile(Document& doc, vips::VImage& image, std::vector<unsigned char> profile) {
  image = image.copy();
  if (image.get_typeof(VIPS_META_ICC_NAME) != 0) image.remove(VIPS_META_ICC_NAME);
  if (!profile.empty()) image.set(VIPS_META_ICC_NAME, nullptr, profile.data(), profile.size());
  doc.iccProfile = std::move(profile);
}

}  // namespace

Result resizeImage(Document& doc, int width, int height) {
  if (width < 1 || height < 1) return Result::failure(HOST_ERR_PARAM, "the new size must be at least 1 × 1 pixel");
  if (width > 300000 || height > 300000) return Result::failure(HOST_ERR_PARAM, "the new size is larger than 300000 pixels");
  if (width == doc.width() && height == doc.height()) return Result::success();
  try {
    vips::VImage image = doc.image;
    const VipsBandFormat format = image.format();
    const double hscale = static_cast<double>(width) / image.width();
    const double vscale = static_cast<double>(height) / image.height();
    const bool alpha = image.has_alpha();
    if (alpha) image = image.premultiply();
    image = image.resize(hscale, vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
    if (alpha) image = image.unpremultiply();
    // libvips rounds the output size; make it exactly what was asked for.
    if (image.width() != width || image.height() != height) {
      image = image.embed(0, 0, std::max(width, image.width()), std::max(height, image.height()),
                          vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
      image = image.crop(0, 0, width, height);
    }
    if (image.format() != format) image = image.cast(format);
    doc.image = image;
  } catch (const vips::VError& e) {
    return Result::failure(HOST_ERR_IO, "cannot resize the document: " + vipsMessage(e));
  }
  doc.modified = true;
  return Result::success();
}

Result convertToRGB(Document& doc) {
  if (doc.mode == ColourMode::RGB) return Result::success();
  if (doc.mode == ColourMode::Multichannel)
    return Result::failure(HOST_ERR_PARAM, "a Multichannel document cannot be converted to RGB");
  if (doc.bitsPerChannel == 32 && doc.mode != ColourMode::Lab)
    return Result::failure(HOST_ERR_PARAM, "a 32-bit document cannot be converted to RGB; convert it to 16 bits first");
  const bool sixteen = doc.bitsPerChannel == 16;
  try {
    vips::VImage image = doc.image;
    switch (doc.mode) {
      case ColourMode::CMYK: {
        // The document's own profile when it has one, else libvips' generic CMYK profile.
        auto options = vips::VImage::option()
                           ->set("embedded", !doc.iccProfile.empty())
                           ->set("input_profile", "cmyk")
                           ->set("intent", VIPS_INTENT_RELATIVE)
                           ->set("depth", sixteen ? 16 : 8);
        if (image.get_typeof(VIPS_META_ICC_NAME) != 0) image = image.copy(), image.remove(VIPS_META_ICC_NAME);
        if (!doc.iccProfile.empty()) image.set(VIPS_META_ICC_NAME, nullptr, doc.iccProfile.data(), doc.iccProfile.size());
        image = image.icc_transform("srgb", options);
        break;
      }
      case ColourMode::Lab:
        if (image.interpretation() == VIPS_INTERPRETATION_LABS) image = image.colourspace(VIPS_INTERPRETATION_LAB);
        image = image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_LAB));
        image = image.icc_export(vips::VImage::option()
                                     ->set("output_profile", "srgb")
                                     ->set("intent", VIPS_INTENT_RELATIVE)
                                     ->set("depth", sixteen ? 16 : 8));
        break;
      case ColourMode::Greyscale:
      case ColourMode::Bitmap:
      case ColourMode::Indexed: {
        const bool wide = isSixteen(image);
        image = image.copy(vips::VImage::option()->set(
            "interpretation", wide ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W));
        if (image.bands() - (image.has_alpha() ? 1 : 0) >= 3) {
          // Indexed pictures are held expanded to RGB values already.
          image = image.copy(vips::VImage::option()->set("interpretation", wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
        } else {
          image = image.colourspace(wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB);
        }
        break;
      }
      default: break;
    }
    image = image.cast(sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    image = image.copy(vips::VImage::option()->set(
        "interpretation", sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB));
    tagProfile(doc, image, builtInProfile("srgb"));
    doc.image = image;
  } catch (const vips::VError& e) {
    return Result::failure(HOST_ERR_IO, std::string("cannot convert the document to RGB: ") + vipsMessage(e));
  }
  doc.mode = ColourMode::RGB;
  if (doc.bitsPerChannel == 1 || doc.bitsPerChannel == 32) doc.bitsPerChannel = 8;
  doc.hasAlpha = doc.image.has_alpha();
  doc.modified = true;
  return Result::success();
}

Result setBitsPerChannel(Document& doc, int bits) {
  if (bits != 8 && bits != 16)
    return Result::failure(HOST_ERR_PARAM, "only eight or sixteen bits per channel can be set");
  if (doc.bitsPerChannel == bits) return Result::success();
  if (doc.mode == ColourMode::Bitmap || doc.bitsPerChannel == 1)
    return Result::failure(HOST_ERR_PARAM, "a Bitmap document has one bit per channel; convert it to Grayscale first");
  if (doc.bitsPerChannel == 32 && doc.mode != ColourMode::Lab)
    return Result::failure(HOST_ERR_PARAM, "32-bit documents cannot change depth here");
  try {
    vips::VImage image = doc.image;
    if (doc.mode == ColourMode::Lab) {
      // 8-bit Lab is held as float Lab, 16-bit as libvips' short Lab.
      image = image.colourspace(bits == 16 ? VIPS_INTERPRETATION_LABS : VIPS_INTERPRETATION_LAB);
    } else {
      const VipsInterpretation from = image.interpretation();
      VipsInterpretation to = from;
      if (bits == 8) {
        // 0..65535 onto 0..255, rounded to nearest.
        image = (image / 257.0 + 0.5).floor().cast(VIPS_FORMAT_UCHAR);
        if (from == VIPS_INTERPRETATION_RGB16) to = VIPS_INTERPRETATION_sRGB;
        if (from == VIPS_INTERPRETATION_GREY16) to = VIPS_INTERPRETATION_B_W;
      } else {
        image = (image.cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT);
        if (from == VIPS_INTERPRETATION_sRGB || from == VIPS_INTERPRETATION_RGB) to = VIPS_INTERPRETATION_RGB16;
        if (from == VIPS_INTERPRETATION_B_W) to = VIPS_INTERPRETATION_GREY16;
      }
      image = image.copy(vips::VImage::option()->set("interpretation", to));
    }
    doc.image = image;
  } catch (const vips::VError& e) {
    return Result::failure(HOST_ERR_IO, "cannot change the depth: " + vipsMessage(e));
  }
  doc.bitsPerChannel = bits;
  doc.modified = true;
  return Result::success();
}

}  // namespace easel::scripting
