// easel's documents: pictures held as libvips images with the facts a host keeps about them
// (file, title, colour mode, bit depth, resolution, profile), and the store that owns them.
#pragma once

// Qt's `signals` keyword macro breaks GLib's headers under libvips when Qt came first.
#pragma push_macro("signals")
#undef signals
#include <vips/vips8>
#pragma pop_macro("signals")

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "easel/result.h"

namespace easel {

enum class ColourMode { Bitmap, Greyscale, Indexed, RGB, CMYK, Lab, Multichannel };

// "RGB", "Grayscale", "CMYK", "Lab", "Bitmap", "Indexed", "Multichannel".
const char* colourModeName(ColourMode mode);

struct Document {
  int32_t id = 0;       // unique for the life of the store, never reused
  std::string title;    // file name for opened/saved documents, "Untitled-N" for new ones
  // The file the document was opened from or last saved in place to; none until saved.
  std::optional<std::filesystem::path> path;
  // The pixels. Duplicates share them until one is changed (libvips images are immutable;
  // an edit replaces this member).
  vips::VImage image;
  // 1, 8, 16 or 32. 1-bit documents hold 8-bit pixels (0 or 255): libvips has no 1-bit
  // format, so the depth is kept here as the document's own fact.
  int bitsPerChannel = 8;
  ColourMode mode = ColourMode::RGB;
  double resolution = 72.0;             // pixels per inch
  std::vector<unsigned char> iccProfile;  // empty when none is embedded
  bool hasAlpha = false;
  bool modified = false;

  int width() const { return image.width(); }
  int height() const { return image.height(); }
};

struct NewDocumentSpec {
  int width = 0;
  int height = 0;
  ColourMode mode = ColourMode::RGB;
  int bitsPerChannel = 8;
  double resolution = 72.0;
  bool alpha = false;
  // Fill value for every colour channel (scaled to the depth: 1.0 is white), 1.0 by default.
  double fill = 1.0;
  std::string title;  // empty: "Untitled-N"
};

// Owns every open document and knows the current one. Main thread only.
class DocumentStore {
 public:
  DocumentStore();
  ~DocumentStore();
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  // Opens a JPEG, PNG or TIFF file (any format libvips reads); it becomes current.
  Outcome<Document*> open(const std::filesystem::path& file);
  // A new, never saved document (no path); it becomes current.
  Outcome<Document*> create(const NewDocumentSpec& spec);
  // A copy of `source` sharing its pixels, titled "<title> copy", never saved; it becomes current.
  Outcome<Document*> duplicate(int32_t sourceId);
  // Closes without saving. The most recently current remaining document becomes current.
  Result close(int32_t id);
  Result makeCurrent(int32_t id);

  Document* current();
  Document* byId(int32_t id);
  // Open documents in the order they were opened.
  std::vector<Document*> all();
  std::size_t count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

enum class SaveFormat { JPEG, PNG };

struct SaveOptions {
  SaveFormat format = SaveFormat::JPEG;
  // The host's JPEG quality scale 0..12; anything else is refused with HOST_ERR_PARAM.
  int jpegQuality = 8;
  // true: keep the document as it is (its path, title, modified flag). false: the document
  // now lives in the written file.
  bool asCopy = false;
  // Make sure the file name ends in the format's extension (".jpg"/".png"); an existing
  // extension of the format (".jpeg", ".JPG", ...) is kept rather than doubled.
  bool appendExtension = false;
  // The extension (added or kept) is written in lower case; otherwise an added one is upper case.
  bool lowerCaseExtension = false;
  bool embedColourProfile = true;
  bool pngInterlace = false;
};

// The libjpeg quality (1..100) used for a host quality 0..12.
int jpegEncoderQuality(int hostQuality);

// The file name a save with these options writes, after the extension rules.
std::filesystem::path savedFileName(const std::filesystem::path& requested, const SaveOptions& options);

// Writes the document through libvips into a temporary file beside the target and renames it
// into place, so a failed save never leaves a half-written file. JPEG flattens transparency
// onto white; 16-bit pixels are written as 8-bit in a JPEG. Refused with a clear message:
// 32-bit float documents, bitmap documents, colour modes the format cannot hold (JPEG: Lab,
// Multichannel; PNG: CMYK, Lab, Multichannel), a folder that does not exist.
// Returns the path written.
Outcome<std::filesystem::path> saveDocument(Document& document, const std::filesystem::path& path,
                                            const SaveOptions& options);

}  // namespace easel
