// Reading documents by reference and playing 'save', the way the plug-in's reads do.
#include <filesystem>

#include "host_fixture.h"
#include "quorvelle/cf/alias.h"
#include "test_support.h"

namespace easel::test {
namespace {

using hostsdk::fourcc;

class HostScripting : public HostTest {
 protected:
  // Reads `key` of a document chosen by the target ordinal (identifier < 0) or by identifier.
  HostErr readKey(HostKeyID key, int32_t identifier, const std::function<void(Suites&, HostDescriptor)>& check) {
    return asPlugin([&](Suites& s) -> HostErr {
      HostReference ref;
      s.ref_->make(&ref);
      if (key) s.ref_->putProperty(ref, HOST_CLASS_PROPERTY, key);
      if (identifier < 0) s.ref_->putEnumerated(ref, HOST_CLASS_DOCUMENT, HOST_ENUM_ORDINAL, HOST_ORDINAL_TARGET);
      else s.ref_->putIdentifier(ref, HOST_CLASS_DOCUMENT, static_cast<uint32_t>(identifier));
      HostDescriptor result = nullptr;
      const HostErr e = s.control->get(&result, ref);
      if (e == 0) check(s, result);
      s.desc->free(result);
      s.ref_->free(ref);
      return e;
    });
  }

  // A save the way the bridge builds it: format object, flags, target alias.
  HostErr playSave(const std::filesystem::path& target, uint32_t formatClass, int32_t quality, bool copy,
                   bool lowerCase, bool extension, std::function<void(Suites&, HostDescriptor)> check = {}) {
    return asPlugin([&](Suites& s) -> HostErr {
      auto made = quorvelle::cf::makeMinimalAlias(target.parent_path().string(), target.filename().string());
      if (made.record.empty()) return made.code;
      HostHandle alias = s.handle->newHandle(static_cast<int32_t>(made.record.size()));
      char* data = nullptr;
      s.handle->setLock(alias, HOST_TRUE, &data, nullptr);
      std::memcpy(data, made.record.data(), made.record.size());
      s.handle->setLock(alias, HOST_FALSE, &data, nullptr);

      HostDescriptor save, format, result = nullptr;
      s.desc->make(&save);
      s.desc->make(&format);
      if (formatClass == HOST_CLASS_JPEG) {
        s.desc->putInteger(format, HOST_KEY_JPEG_QUALITY, quality);
        s.desc->putEnumerated(format, HOST_KEY_MATTE, HOST_ENUM_MATTE, HOST_MATTE_NONE);
      } else {
        s.desc->putEnumerated(format, HOST_KEY_PNG_INTERLACE, HOST_ENUM_PNG_INTERLACE, HOST_PNG_INTERLACE_NONE);
        s.desc->putEnumerated(format, HOST_KEY_PNG_FILTER, HOST_ENUM_PNG_FILTER, HOST_PNG_FILTER_ADAPTIVE);
      }
      s.desc->putObject(save, HOST_KEY_AS, formatClass, format);
      if (copy) s.desc->putBoolean(save, HOST_KEY_COPY, HOST_TRUE);
      if (lowerCase) s.desc->putBoolean(save, HOST_KEY_LOWER_CASE, HOST_TRUE);
      if (extension) s.desc->putBoolean(save, HOST_KEY_EXTENSION, HOST_TRUE);
      s.desc->putAlias(save, HOST_KEY_IN, alias);
      const HostErr e = s.control->play(HOST_EVENT_SAVE, save, HOST_DIALOG_SILENT, &result);
      if (e == 0 && check) check(s, result);
      s.desc->free(result);
      s.desc->free(save);
      s.desc->free(format);
      s.handle->dispose(alias);
      return e;
    });
  }

  Document* newDocument(int w = 64, int h = 48) {
    NewDocumentSpec spec;
    spec.width = w;
    spec.height = h;
    return host->documents().create(spec).value();
  }
};

TEST_F(HostScripting, NoDocumentMakesTheTargetFail) {
  start();
  EXPECT_EQ(readKey(HOST_KEY_DOCUMENT_ID, -1, [](Suites&, HostDescriptor) {}), HOST_ERR_NO_SUCH_OBJECT);
  EXPECT_EQ(readKey(0, -1, [](Suites&, HostDescriptor) {}), HOST_ERR_NO_SUCH_OBJECT);
  host->shutdown();
  EXPECT_TRUE(host->leakReport().clean()) << host->leakReport().text();
}

TEST_F(HostScripting, DocumentKeysAsThePlugInReadsThem) {
  start();
  Document* doc = newDocument();
  doc->bitsPerChannel = 8;
  EXPECT_EQ(readKey(HOST_KEY_DOCUMENT_ID, -1,
                    [&](Suites& s, HostDescriptor d) {
                      HostTypeID type = 0;
                      EXPECT_EQ(s.desc->getType(d, HOST_KEY_DOCUMENT_ID, &type), 0);
                      EXPECT_EQ(type, HOST_TYPE_INTEGER);
                      int32_t id = -1;
                      EXPECT_EQ(s.desc->getInteger(d, HOST_KEY_DOCUMENT_ID, &id), 0);
                      EXPECT_EQ(id, doc->id);
                      uint32_t n = 0;
                      s.desc->count(d, &n);
                      EXPECT_EQ(n, 1u);  // a property reference answers just that key
                    }),
            0);
  EXPECT_EQ(readKey(HOST_KEY_DEPTH, -1,
                    [](Suites& s, HostDescriptor d) {
                      int32_t bits = 0;
                      EXPECT_EQ(s.desc->getInteger(d, HOST_KEY_DEPTH, &bits), 0);
                      EXPECT_EQ(bits, 8);
                    }),
            0);
  // Unsaved: the file reference is a known key without a value.
  EXPECT_EQ(readKey(HOST_KEY_FILE_REFERENCE, doc->id,
                    [](Suites& s, HostDescriptor d) {
                      HostBool has = HOST_TRUE;
                      s.desc->hasKey(d, HOST_KEY_FILE_REFERENCE, &has);
                      EXPECT_FALSE(has);
                    }),
            0);
  EXPECT_EQ(readKey(fourcc("Zzzz"), doc->id, [](Suites&, HostDescriptor) {}), HOST_ERR_NO_SUCH_KEY);
  EXPECT_EQ(readKey(HOST_KEY_FILE_REFERENCE, doc->id + 100, [](Suites&, HostDescriptor) {}), HOST_ERR_NO_SUCH_OBJECT);
  // The whole document.
  EXPECT_EQ(readKey(0, -1,
                    [](Suites& s, HostDescriptor d) {
                      HostUnitID unit = 0;
                      double w = 0;
                      EXPECT_EQ(s.desc->getUnitFloat(d, HOST_KEY_WIDTH, &unit, &w), 0);
                      EXPECT_EQ(w, 64.0);
                      EXPECT_EQ(unit, HOST_UNIT_PIXELS);
                      HostEnumID type = 0, mode = 0;
                      EXPECT_EQ(s.desc->getEnumerated(d, HOST_KEY_MODE, &type, &mode), 0);
                      EXPECT_EQ(mode, HOST_MODE_RGB);
                    }),
            0);
  host->shutdown();
  EXPECT_TRUE(host->leakReport().clean()) << host->leakReport().text();
}

TEST_F(HostScripting, FileReferenceResolvesWhileTheFileExists) {
  start();
  const auto dir = quorvelle::test::makeTempDir("filr");
  const auto file = dir / "Beach shot é.jpg";
  Document* doc = newDocument();
  ASSERT_TRUE(saveDocument(*doc, file, {}));
  auto readAlias = [&](std::vector<uint8_t>& record) {
    return readKey(HOST_KEY_FILE_REFERENCE, doc->id, [&](Suites& s, HostDescriptor d) {
      HostTypeID type = 0;
      EXPECT_EQ(s.desc->getType(d, HOST_KEY_FILE_REFERENCE, &type), 0);
      EXPECT_EQ(type, HOST_TYPE_ALIAS);
      HostHandle alias = nullptr;
      ASSERT_EQ(s.desc->getAlias(d, HOST_KEY_FILE_REFERENCE, &alias), 0);
      char* data = nullptr;
      s.handle->setLock(alias, HOST_TRUE, &data, nullptr);
      record.assign(data, data + s.handle->getSize(alias));
      s.handle->dispose(alias);
    });
  };
  std::vector<uint8_t> record;
  ASSERT_EQ(readAlias(record), 0);
  auto resolved = quorvelle::cf::resolveAlias(record);
  ASSERT_TRUE(resolved) << resolved.message();
  EXPECT_EQ(resolved->path, file.string());

  std::filesystem::remove(file);
  ASSERT_EQ(readAlias(record), 0);  // still answered...
  EXPECT_EQ(quorvelle::cf::resolveAlias(record).code(), quorvelle::cf::err::fnfErr);  // ...but it leads nowhere
  host->shutdown();
  EXPECT_TRUE(host->leakReport().clean()) << host->leakReport().text();
}

TEST_F(HostScripting, SavePlayWritesJpegAsACopyWithTheNameRules) {
  start();
  const auto dir = quorvelle::test::makeTempDir("play");
  Document* doc = newDocument(30, 20);
  EXPECT_EQ(playSave(dir / "Out.JPG", HOST_CLASS_JPEG, 10, true, true, true,
                     [&](Suites& s, HostDescriptor result) {
                       HostBool has = HOST_FALSE;
                       s.desc->hasKey(result, HOST_KEY_IN, &has);
                       EXPECT_TRUE(has);
                     }),
            0);
  EXPECT_TRUE(std::filesystem::exists(dir / "Out.jpg"));
  EXPECT_FALSE(doc->path);  // a copy: the document is not moved
  EXPECT_EQ(vips::VImage::new_from_file((dir / "Out.jpg").c_str()).width(), 30);

  // Without 'Cpy ' the document now lives in the file; PNG without 'LwCs' appends upper case.
  EXPECT_EQ(playSave(dir / "Mine", HOST_CLASS_PNG, 0, false, false, true), 0);
  ASSERT_TRUE(doc->path);
  EXPECT_EQ(*doc->path, dir / "Mine.PNG");
  host->shutdown();
  EXPECT_TRUE(host->leakReport().clean()) << host->leakReport().text();
}

TEST_F(HostScripting, SavePlayErrors) {
  start();
  const auto dir = quorvelle::test::makeTempDir("playerr");
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, 8, true, true, true), HOST_ERR_NO_SUCH_OBJECT);  // no document
  newDocument();
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, 13, true, true, true), HOST_ERR_PARAM);
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, -1, true, true, true), HOST_ERR_PARAM);
  EXPECT_EQ(playSave(dir / "a.jpg", fourcc("TIFF"), 8, true, true, true), HOST_ERR_NOT_IMPLEMENTED);
  host->documents().current()->bitsPerChannel = 32;
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, 8, true, true, true), HOST_ERR_PARAM);
  host->documents().current()->bitsPerChannel = 8;
  asPlugin([](Suites& s) -> HostErr {
    EXPECT_EQ(s.control->play(fourcc("Nope"), nullptr, HOST_DIALOG_SILENT, nullptr), HOST_ERR_EVENT_UNKNOWN);
    // Unsaved and no target file: nothing to ask with, so nothing is written.
    EXPECT_EQ(s.control->play(HOST_EVENT_SAVE, nullptr, HOST_DIALOG_SILENT, nullptr), HOST_ERR_PARAM);
    return 0;
  });
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // Fault switches: a failing save answers its code; a slow one still completes.
  host->faults().saveFailureCode = HOST_ERR_IO;
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, 8, true, true, true), HOST_ERR_IO);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  host->faults().saveFailureCode = 0;
  host->faults().saveDelay = std::chrono::milliseconds(50);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(playSave(dir / "a.jpg", HOST_CLASS_JPEG, 8, true, true, true), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
  host->shutdown();
  EXPECT_TRUE(host->leakReport().clean()) << host->leakReport().text();
}

}  // namespace
}  // namespace easel::test
