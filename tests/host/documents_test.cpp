// Documents opened from each kind of file libvips reads, new documents, duplicates, closing.
#include <gtest/gtest.h>

#include <filesystem>

#include "easel/document.h"
#include "hostsdk/errors.h"
#include "test_support.h"

namespace {

using easel::ColourMode;

struct FileCase {
  const char* name;
  const char* file;
  // How to make it from a 12x8 sRGB picture.
  std::function<vips::VImage(const vips::VImage&)> convert;
  ColourMode mode;
  int bits;
  bool alpha;
};

vips::VImage samplePicture() {
  // A gradient, so encoders have something to do; 300 ppi.
  vips::VImage x = vips::VImage::xyz(12, 8);
  vips::VImage r = x.extract_band(0) * 20;
  vips::VImage g = x.extract_band(1) * 30;
  vips::VImage rgb = r.bandjoin(g).bandjoin(r + g).cast(VIPS_FORMAT_UCHAR);
  return rgb.copy(vips::VImage::option()
                      ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                      ->set("xres", 300 / 25.4)
                      ->set("yres", 300 / 25.4));
}

class HostDocumentFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(HostDocumentFiles, OpenReportsModeDepthSizeAndResolution) {
  easel::DocumentStore store;
  const FileCase& c = GetParam();
  const auto path = quorvelle::test::makeTempDir("doc") / c.file;
  c.convert(samplePicture()).write_to_file(path.c_str());

  auto doc = store.open(path);
  ASSERT_TRUE(doc) << doc.status().message;
  EXPECT_EQ(doc.value()->mode, c.mode);
  EXPECT_EQ(doc.value()->bitsPerChannel, c.bits);
  EXPECT_EQ(doc.value()->hasAlpha, c.alpha);
  EXPECT_EQ(doc.value()->width(), 12);
  EXPECT_EQ(doc.value()->height(), 8);
  EXPECT_NEAR(doc.value()->resolution, 300.0, 1.0);
  EXPECT_EQ(doc.value()->title, c.file);
  ASSERT_TRUE(doc.value()->path);
  EXPECT_EQ(*doc.value()->path, path);
  EXPECT_EQ(store.current(), doc.value());
}

INSTANTIATE_TEST_SUITE_P(
    HostDocumentKinds, HostDocumentFiles,
    ::testing::Values(
        FileCase{"JpegRgb", "rgb.jpg", [](const vips::VImage& i) { return i; }, ColourMode::RGB, 8, false},
        FileCase{"PngGreyAlpha", "grey-alpha.png",
                 [](const vips::VImage& i) {
                   return i.colourspace(VIPS_INTERPRETATION_B_W).bandjoin_const({255});
                 },
                 ColourMode::Greyscale, 8, true},
        FileCase{"PngRgbAlpha", "rgba.png", [](const vips::VImage& i) { return i.bandjoin_const({128}); },
                 ColourMode::RGB, 8, true},
        FileCase{"Tiff16Rgb", "rgb16.tif", [](const vips::VImage& i) { return i.colourspace(VIPS_INTERPRETATION_RGB16); },
                 ColourMode::RGB, 16, false},
        FileCase{"TiffCmyk", "cmyk.tif", [](const vips::VImage& i) { return i.colourspace(VIPS_INTERPRETATION_CMYK); },
                 ColourMode::CMYK, 8, false},
        FileCase{"TiffLab8", "lab8.tif",
                 [](const vips::VImage& i) { return i.colourspace(VIPS_INTERPRETATION_LAB).Lab2LabQ(); },
                 ColourMode::Lab, 8, false},
        FileCase{"TiffLab16", "lab16.tif", [](const vips::VImage& i) { return i.colourspace(VIPS_INTERPRETATION_LABS); },
                 ColourMode::Lab, 16, false},
        FileCase{"TiffFloat", "float.tif", [](const vips::VImage& i) { return i.colourspace(VIPS_INTERPRETATION_scRGB); },
                 ColourMode::RGB, 32, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostDocuments, EmbeddedProfileIsKept) {
  easel::DocumentStore store;
  const auto path = quorvelle::test::makeTempDir("icc") / "profiled.jpg";
  samplePicture().icc_transform("srgb", vips::VImage::option()->set("embedded", false)->set("input_profile", "srgb"))
      .write_to_file(path.c_str());
  auto doc = store.open(path);
  ASSERT_TRUE(doc) << doc.status().message;
  EXPECT_GT(doc.value()->iccProfile.size(), 100u);
}

TEST(HostDocuments, DocumentOutlivesItsDeletedFile) {
  easel::DocumentStore store;
  const auto path = quorvelle::test::makeTempDir("gone") / "gone.png";
  samplePicture().write_to_file(path.c_str());
  auto doc = store.open(path);
  ASSERT_TRUE(doc);
  std::filesystem::remove(path);
  // The pixels were read at open: they are still there, and the path is still the document's.
  EXPECT_EQ(doc.value()->image.getpoint(11, 7).size(), 3u);
  EXPECT_EQ(*doc.value()->path, path);
}

TEST(HostDocuments, OpenFailuresAreValues) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("bad");
  EXPECT_EQ(store.open(dir / "missing.jpg").status().code, HOST_ERR_FILE_NOT_FOUND);
  std::FILE* f = std::fopen((dir / "junk.jpg").c_str(), "w");
  std::fputs("not a picture", f);
  std::fclose(f);
  EXPECT_EQ(store.open(dir / "junk.jpg").status().code, HOST_ERR_IO);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.current(), nullptr);
}

TEST(HostDocuments, NewDocumentsHaveNoPathAndTheirOwnFacts) {
  easel::DocumentStore store;
  struct Row {
    ColourMode mode;
    int bits;
    bool ok;
  } rows[] = {{ColourMode::RGB, 8, true},        {ColourMode::RGB, 16, true},      {ColourMode::RGB, 32, true},
              {ColourMode::Greyscale, 8, true},  {ColourMode::CMYK, 8, true},      {ColourMode::Lab, 16, true},
              {ColourMode::Bitmap, 1, true},     {ColourMode::RGB, 1, false},      {ColourMode::Bitmap, 8, false},
              {ColourMode::RGB, 12, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(easel::colourModeName(row.mode)) + " " + std::to_string(row.bits));
    easel::NewDocumentSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.mode = row.mode;
    spec.bitsPerChannel = row.bits;
    auto doc = store.create(spec);
    ASSERT_EQ(doc.ok(), row.ok) << doc.status().message;
    if (!row.ok) {
      EXPECT_EQ(doc.status().code, HOST_ERR_PARAM);
      continue;
    }
    EXPECT_FALSE(doc.value()->path);
    EXPECT_EQ(doc.value()->bitsPerChannel, row.bits);
    EXPECT_EQ(doc.value()->mode, row.mode);
    EXPECT_EQ(doc.value()->width(), 5);
    EXPECT_EQ(doc.value()->title.rfind("Untitled-", 0), 0u);
  }
  EXPECT_FALSE(store.create({}).ok());  // no size
}

TEST(HostDocuments, DuplicateSharesPixelsAndCloseMovesCurrentBack) {
  easel::DocumentStore store;
  easel::NewDocumentSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.title = "base";
  easel::Document* a = store.create(spec).value();
  easel::Document* other = store.create(spec).value();
  ASSERT_TRUE(store.makeCurrent(a->id));
  easel::Document* b = store.duplicate(a->id).value();
  EXPECT_EQ(b->image.get_image(), a->image.get_image());  // the same pixels, not a copy
  EXPECT_EQ(b->title, "base copy");
  EXPECT_NE(b->id, a->id);
  EXPECT_EQ(store.current(), b);

  const int32_t aId = a->id, bId = b->id;
  ASSERT_TRUE(store.close(bId));
  EXPECT_EQ(store.current()->id, aId);  // the one current before the duplicate
  EXPECT_EQ(store.byId(bId), nullptr);
  EXPECT_EQ(store.close(bId).code, HOST_ERR_NO_SUCH_OBJECT);
  EXPECT_EQ(store.duplicate(bId).status().code, HOST_ERR_NO_SUCH_OBJECT);
  ASSERT_TRUE(store.close(aId));
  EXPECT_EQ(store.current(), other);
  // Identifiers are never reused.
  EXPECT_GT(store.create(spec).value()->id, bId);
}

}  // namespace
