// Saving documents as JPEG and PNG: name rules, refusals, what lands on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "easel/document.h"
#include "hostsdk/errors.h"
#include "test_support.h"

namespace {

using easel::ColourMode;
using easel::SaveFormat;
using easel::SaveOptions;

easel::Document* newDoc(easel::DocumentStore& store, ColourMode mode = ColourMode::RGB, int bits = 8,
                        bool alpha = false, double fill = 1.0) {
  easel::NewDocumentSpec spec;
  spec.width = 6;
  spec.height = 4;
  spec.mode = mode;
  spec.bitsPerChannel = bits;
  spec.alpha = alpha;
  spec.fill = fill;
  auto doc = store.create(spec);
  EXPECT_TRUE(doc) << doc.status().message;
  return doc ? doc.value() : nullptr;
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostSave, FileNameRules) {
  struct Row {
    const char* requested;
    SaveFormat format;
    bool extension;
    bool lower;
    const char* expected;
  } rows[] = {
      {"/t/Beach", SaveFormat::JPEG, true, true, "/t/Beach.jpg"},
      {"/t/Beach", SaveFormat::JPEG, true, false, "/t/Beach.JPG"},
      {"/t/Beach", SaveFormat::JPEG, false, true, "/t/Beach"},
      {"/t/Beach.JPG", SaveFormat::JPEG, true, true, "/t/Beach.jpg"},
      {"/t/Beach.jpeg", SaveFormat::JPEG, true, true, "/t/Beach.jpeg"},
      {"/t/Beach.JPG", SaveFormat::JPEG, true, false, "/t/Beach.JPG"},
      {"/t/Beach.png", SaveFormat::JPEG, true, true, "/t/Beach.png.jpg"},
      {"/t/Beach.final", SaveFormat::PNG, true, false, "/t/Beach.final.PNG"},
      {"/t/Beach.PNG", SaveFormat::PNG, false, true, "/t/Beach.png"},
      {"/t/Beach.png", SaveFormat::PNG, true, false, "/t/Beach.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.requested);
    SaveOptions options;
    options.format = row.format;
    options.appendExtension = row.extension;
    options.lowerCaseExtension = row.lower;
    EXPECT_EQ(easel::savedFileName(row.requested, options).string(), row.expected);
  }
}

TEST(HostSave, QualityScaleCoversTheEncoderRangeInOrder) {
  EXPECT_EQ(easel::jpegEncoderQuality(12), 100);
  EXPECT_LE(easel::jpegEncoderQuality(0), 15);
  for (int q = 1; q <= 12; ++q) EXPECT_GT(easel::jpegEncoderQuality(q), easel::jpegEncoderQuality(q - 1)) << q;
}

TEST(HostSave, RefusalsWriteNothing) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("refuse");
  struct Row {
    const char* name;
    ColourMode mode;
    int bits;
    SaveFormat format;
    int quality;
    int32_t code;
  } rows[] = {
      {"quality below 0", ColourMode::RGB, 8, SaveFormat::JPEG, -1, HOST_ERR_PARAM},
      {"quality above 12", ColourMode::RGB, 8, SaveFormat::JPEG, 13, HOST_ERR_PARAM},
      {"32-bit JPEG", ColourMode::RGB, 32, SaveFormat::JPEG, 8, HOST_ERR_PARAM},
      {"32-bit PNG", ColourMode::RGB, 32, SaveFormat::PNG, 8, HOST_ERR_PARAM},
      {"bitmap PNG", ColourMode::Bitmap, 1, SaveFormat::PNG, 8, HOST_ERR_PARAM},
      {"Lab JPEG", ColourMode::Lab, 16, SaveFormat::JPEG, 8, HOST_ERR_PARAM},
      {"CMYK PNG", ColourMode::CMYK, 8, SaveFormat::PNG, 8, HOST_ERR_PARAM},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    easel::Document* doc = newDoc(store, row.mode, row.bits);
    SaveOptions options;
    options.format = row.format;
    options.jpegQuality = row.quality;
    auto saved = easel::saveDocument(*doc, dir / "out", options);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.status().code, row.code);
    EXPECT_FALSE(saved.status().message.empty());
  }
  easel::Document* doc = newDoc(store);
  EXPECT_EQ(easel::saveDocument(*doc, dir / "no-such-folder" / "x.jpg", {}).status().code, HOST_ERR_FILE_NOT_FOUND);
  EXPECT_TRUE(filesIn(dir).empty());
}

TEST(HostSave, JpegFlattensTransparencyOntoWhiteAndPngKeepsIt) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("alpha");
  // Black, fully transparent.
  easel::Document* doc = newDoc(store, ColourMode::RGB, 8, true, 0.0);
  doc->image = doc->image.extract_band(0, vips::VImage::option()->set("n", 3)).bandjoin_const({0});

  SaveOptions jpeg;
  jpeg.format = SaveFormat::JPEG;
  jpeg.jpegQuality = 12;
  auto written = easel::saveDocument(*doc, dir / "flat.jpg", jpeg);
  ASSERT_TRUE(written) << written.status().message;
  vips::VImage back = vips::VImage::new_from_file(written.value().c_str());
  EXPECT_EQ(back.bands(), 3);
  EXPECT_GT(back.getpoint(2, 2)[0], 250.0);

  SaveOptions png;
  png.format = SaveFormat::PNG;
  written = easel::saveDocument(*doc, dir / "keep.png", png);
  ASSERT_TRUE(written) << written.status().message;
  back = vips::VImage::new_from_file(written.value().c_str());
  EXPECT_EQ(back.bands(), 4);
  EXPECT_EQ(back.getpoint(2, 2)[3], 0.0);
}

TEST(HostSave, SixteenBitsStayInPngAndBecomeEightInJpeg) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("deep");
  easel::Document* doc = newDoc(store, ColourMode::RGB, 16, false, 0.5);
  SaveOptions png;
  png.format = SaveFormat::PNG;
  auto written = easel::saveDocument(*doc, dir / "deep.png", png);
  ASSERT_TRUE(written) << written.status().message;
  vips::VImage back = vips::VImage::new_from_file(written.value().c_str());
  EXPECT_EQ(back.format(), VIPS_FORMAT_USHORT);
  EXPECT_NEAR(back.getpoint(0, 0)[0], 32767.0, 2.0);

  written = easel::saveDocument(*doc, dir / "deep.jpg", {});
  ASSERT_TRUE(written) << written.status().message;
  back = vips::VImage::new_from_file(written.value().c_str());
  EXPECT_EQ(back.format(), VIPS_FORMAT_UCHAR);
  EXPECT_NEAR(back.getpoint(0, 0)[0], 127.0, 2.0);
}

TEST(HostSave, InPlaceMovesTheDocumentACopyDoesNot) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("inplace");
  easel::Document* doc = newDoc(store);
  doc->modified = true;

  SaveOptions copy;
  copy.asCopy = true;
  copy.appendExtension = true;
  copy.lowerCaseExtension = true;
  auto written = easel::saveDocument(*doc, dir / "copy", copy);
  ASSERT_TRUE(written) << written.status().message;
  EXPECT_EQ(written.value(), dir / "copy.jpg");
  EXPECT_FALSE(doc->path);
  EXPECT_TRUE(doc->modified);

  written = easel::saveDocument(*doc, dir / "mine.png", SaveOptions{SaveFormat::PNG});
  ASSERT_TRUE(written);
  EXPECT_EQ(doc->path, dir / "mine.png");
  EXPECT_EQ(doc->title, "mine.png");
  EXPECT_FALSE(doc->modified);
}

TEST(HostSave, ReplacesAnExistingFileAndLeavesNoTemporaryBehind) {
  easel::DocumentStore store;
  const auto dir = quorvelle::test::makeTempDir("atomic");
  const auto target = dir / "out.jpg";
  {
    std::FILE* f = std::fopen(target.c_str(), "w");  // as a script's "open for access" leaves it
    std::fclose(f);
  }
  easel::Document* doc = newDoc(store);
  ASSERT_TRUE(easel::saveDocument(*doc, target, {}));
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{"out.jpg"});
  EXPECT_GT(std::filesystem::file_size(target), 100u);
  EXPECT_EQ(vips::VImage::new_from_file(target.c_str()).width(), 6);
}

}  // namespace
