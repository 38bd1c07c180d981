// Opening, creating, duplicating and closing documents.
#include <vips/vips8>

#include <algorithm>
#include <mutex>

#include "easel/document.h"
#include "hostsdk/errors.h"
#include "vips_support.h"

namespace easel {

const char* colourModeName(ColourMode mode) {
  switch (mode) {
    case ColourMode::Bitmap: return "Bitmap";
    case ColourMode::Greyscale: return "Grayscale";
    case ColourMode::Indexed: return "Indexed";
    case ColourMode::RGB: return "RGB";
    case ColourMode::CMYK: return "CMYK";
    case ColourMode::Lab: return "Lab";
    case ColourMode::Multichannel: return "Multichannel";
  }
  return "Unknown";
}

struct DocumentStore::Impl {
  std::vector<std::unique_ptr<Document>> documents;
  std::vector<int32_t> recency;  // most recently current last
  int32_t nextId = 1;
  int untitled = 0;

  Document* adopt(std::unique_ptr<Document> doc) {
    doc->id = nextId++;
    documents.push_back(std::move(doc));
    recency.push_back(documents.back()->id);
    return documents.back().get();
  }
};

DocumentStore::DocumentStore() : d(std::make_unique<Impl>()) { ensureVipsStarted(); }
DocumentStore::~DocumentStore() = default;

namespace {

ColourMode modeOf(const vips::VImage& image) {
  const int colourBands = image.bands() - (image.has_alpha() ? 1 : 0);
  switch (image.interpretation()) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16: return ColourMode::Greyscale;
    case VIPS_INTERPRETATION_CMYK: return ColourMode::CMYK;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABS: return ColourMode::Lab;
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_scRGB: return ColourMode::RGB;
    default: break;
  }
  if (colourBands <= 1) return ColourMode::Greyscale;
  if (colourBands == 3) return ColourMode::RGB;
  return ColourMode::Multichannel;
}

int bitsOf(const vips::VImage& image) {
  switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR: return 8;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT: return 16;
    default: return 32;
  }
}

std::vector<unsigned char> profileOf(const vips::VImage& image) {
  if (image.get_typeof(VIPS_META_ICC_NAME) == 0) return {};
  size_t length = 0;
  const void* data = image.get_blob(VIPS_META_ICC_NAME, &length);
  const auto* bytes = static_cast<const unsigned char*>(data);
  return {bytes, bytes + length};
}

}  // namespace

Outcome<Document*> DocumentStore::open(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return Result::failure(HOST_ERR_FILE_NOT_FOUND, "no such file: " + file.string());
  auto doc = std::make_unique<Document>();
  int sourceBits = 0;
  try {
    vips::VImage image = vips::VImage::new_from_file(
        file.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM));
    // An 8-bit Lab file arrives packed; unpack it but remember its depth.
    if (image.coding() == VIPS_CODING_LABQ) {
      sourceBits = 8;
      image = image.LabQ2Lab();
    }
    // Read the pixels now: the document must survive its file being deleted or rewritten.
    image = image.copy_memory();
    doc->image = image;
  } catch (const vips::VError& e) {
    return Result::failure(HOST_ERR_IO, "cannot open " + file.string() + ": " + lastVipsError(e));
  }
  doc->mode = modeOf(doc->image);
  doc->bitsPerChannel = sourceBits ? sourceBits : bitsOf(doc->image);
  doc->hasAlpha = doc->image.has_alpha();
  doc->iccProfile = profileOf(doc->image);
  // libvips keeps resolution in pixels per millimetre.
  const double ppi = doc->image.xres() * 25.4;
  doc->resolution = ppi > 0.5 ? ppi : 72.0;
  doc->path = std::filesystem::absolute(file, ec);
  if (ec) doc->path = file;
  doc->title = file.filename().string();
  return d->adopt(std::move(doc));
}

Outcome<Document*> DocumentStore::create(const NewDocumentSpec& spec) {
  if (spec.width <= 0 || spec.height <= 0 || spec.width > 300000 || spec.height > 300000)
    return Result::failure(HOST_ERR_PARAM, "a new document needs a size of 1 to 300000 pixels");
  const int bits = spec.bitsPerChannel;
  if (bits != 1 && bits != 8 && bits != 16 && bits != 32)
    return Result::failure(HOST_ERR_PARAM, "bits per channel must be 1, 8, 16 or 32");
  if (bits == 1 && spec.mode != ColourMode::Bitmap)
    return Result::failure(HOST_ERR_PARAM, "only bitmap documents have 1 bit per channel");
  if (spec.mode == ColourMode::Bitmap && bits != 1)
    return Result::failure(HOST_ERR_PARAM, "bitmap documents have 1 bit per channel");
  int bands = 3;
  VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
  switch (spec.mode) {
    case ColourMode::Bitmap:
    case ColourMode::Greyscale:
      bands = 1;
      interpretation = bits == 16 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
      break;
    case ColourMode::RGB:
      interpretation = bits == 16 ? VIPS_INTERPRETATION_RGB16
                       : bits == 32 ? VIPS_INTERPRETATION_scRGB
                                    : VIPS_INTERPRETATION_sRGB;
      break;
    case ColourMode::CMYK:
      bands = 4;
      interpretation = VIPS_INTERPRETATION_CMYK;
      break;
    case ColourMode::Lab:
      interpretation = bits == 16 ? VIPS_INTERPRETATION_LABS : VIPS_INTERPRETATION_LAB;
      break;
    default:
      return Result::failure(HOST_ERR_PARAM, std::string("cannot make a new ") +
                                                 colourModeName(spec.mode) + " document");
  }
  const VipsBandFormat format = bits == 16   ? VIPS_FORMAT_USHORT
                                : bits == 32 ? VIPS_FORMAT_FLOAT
                                             : VIPS_FORMAT_UCHAR;
  const double full = bits == 16 ? 65535.0 : bits == 32 ? 1.0 : 255.0;
  std::vector<double> fill(static_cast<size_t>(bands), spec.fill * full);
  if (spec.mode == ColourMode::CMYK) std::fill(fill.begin(), fill.end(), (1.0 - spec.fill) * full);
  if (spec.mode == ColourMode::Lab) {
    // White in Lab: L at the top of its range, a and b neutral.
    const double lTop = bits == 16 ? 32767.0 : 100.0;
    fill = {spec.fill * lTop, 0.0, 0.0};
  }
  if (spec.alpha) fill.push_back(full);
  try {
    vips::VImage image = vips::VImage::black(spec.width, spec.height,
                                             vips::VImage::option()->set("bands", 1));
    // 8-bit Lab is held as float Lab (libvips' own Lab form), like an opened 8-bit Lab file.
    const bool floatLab = spec.mode == ColourMode::Lab && bits == 8;
    image = (image + fill).cast(floatLab ? VIPS_FORMAT_FLOAT : format);
    image = image.copy(vips::VImage::option()
                           ->set("interpretation", interpretation)
                           ->set("xres", spec.resolution / 25.4)
                           ->set("yres", spec.resolution / 25.4));
    image = image.copy_memory();
    auto doc = std::make_unique<Document>();
    doc->image = image;
    doc->bitsPerChannel = bits;
    doc->mode = spec.mode;
    doc->resolution = spec.resolution;
    doc->hasAlpha = spec.alpha;
    doc->title = spec.title.empty() ? "Untitled-" + std::to_string(++d->untitled) : spec.title;
    return d->adopt(std::move(doc));
  } catch (const vips::VError& e) {
    return Result::failure(HOST_ERR_NO_MEMORY, "cannot make the new document: " + lastVipsError(e));
  }
}

Outcome<Document*> DocumentStore::duplicate(int32_t sourceId) {
  Document* source = byId(sourceId);
  if (!source) return Result::failure(HOST_ERR_NO_SUCH_OBJECT, "no document " + std::to_string(sourceId));
  auto doc = std::make_unique<Document>(*source);
  doc->path.reset();
  doc->modified = false;
  doc->title = source->title + " copy";
  return d->adopt(std::move(doc));
}

Result DocumentStore::close(int32_t id) {
  auto it = std::find_if(d->documents.begin(), d->documents.end(),
                         [id](const auto& doc) { return doc->id == id; });
  if (it == d->documents.end())
    return Result::failure(HOST_ERR_NO_SUCH_OBJECT, "no document " + std::to_string(id));
  d->documents.erase(it);
  d->recency.erase(std::remove(d->recency.begin(), d->recency.end(), id), d->recency.end());
  return {};
}

Result DocumentStore::makeCurrent(int32_t id) {
  if (!byId(id)) return Result::failure(HOST_ERR_NO_SUCH_OBJECT, "no document " + std::to_string(id));
  d->recency.erase(std::remove(d->recency.begin(), d->recency.end(), id), d->recency.end());
  d->recency.push_back(id);
  return {};
}

Document* DocumentStore::current() { return d->recency.empty() ? nullptr : byId(d->recency.back()); }

Document* DocumentStore::byId(int32_t id) {
  for (auto& doc : d->documents)
    if (doc->id == id) return doc.get();
  return nullptr;
}

std::vector<Document*> DocumentStore::all() {
  std::vector<Document*> out;
  for (auto& doc : d->documents) out.push_back(doc.get());
  return out;
}

std::size_t DocumentStore::count() const { return d->documents.size(); }

}  // namespace easel
