// The interface module calls the plug-in's controller by position in its table of virtual
// operations, from code compiled on its own. These tests call every position through the raw
// table, the way such code does, and check which operation answers.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "quorvelle/bridge/plugin_controller.h"
#include "quorvelle/bridge/ui_entry_table.h"

namespace {

using namespace com::Mirrowdale::Quorvelle;

class Recording final : public IPluginController {
 public:
  explicit Recording(std::string* log) : log_(log) {}
  bool SaveDocumentAsJPEG(const std::string& path, int32_t quality) override {
    *log_ = "jpeg " + path + " " + std::to_string(quality);
    return true;
  }
  bool SaveDocumentAsPNG(const std::string& path, bool asCopy) override {
    *log_ = "png " + path + (asCopy ? " copy" : " in place");
    return true;
  }
  StringHolder* GetDocumentPath() override {
    *log_ = "path";
    return &path_;
  }
  StringHolder* GetDocumentTitle() override {
    *log_ = "title";
    return &title_;
  }
  bool GetDocumentSize(double* w, double* h) override {
    *w = 640;
    *h = 480;
    *log_ = "size";
    return true;
  }
  bool GetHostVersion(int32_t* a, int32_t* b, int32_t* c) override {
    *a = 10;
    *b = 2;
    *c = 3;
    *log_ = "version";
    return true;
  }
  bool GetDocumentDepthCode(int32_t* code) override {
    *code = 3;
    *log_ = "depth";
    return true;
  }
  bool HasOpenDocument() override {
    *log_ = "has";
    return true;
  }
  void ReleaseString(StringHolder* holder) override { *log_ = holder == &path_ ? "release path" : "release ?"; }
  ~Recording() override { *log_ = "destroyed"; }

 private:
  std::string* log_;
  StringHolder path_{"/p", 2};
  StringHolder title_{"t", 1};
};

// The function at `slot` of the object's table, typed as the other side's code sees it: a
// plain function taking the object as its first argument.
template <typename Fn>
Fn slotOf(IPluginController* object, PluginControllerSlot slot) {
  void** table = nullptr;
  std::memcpy(&table, object, sizeof table);
  Fn fn = nullptr;
  std::memcpy(&fn, &table[static_cast<int>(slot)], sizeof fn);
  return fn;
}

TEST(BridgeLayout, EverySlotReachesItsOperation) {
  using S = PluginControllerSlot;
  std::string log;
  Recording recording(&log);
  IPluginController* c = &recording;
  const std::string path = "/tmp/x.jpg";

  EXPECT_TRUE(slotOf<bool (*)(IPluginController*, const std::string&, int32_t)>(c, S::SaveDocumentAsJPEG)(c, path, 7));
  EXPECT_EQ(log, "jpeg /tmp/x.jpg 7");
  EXPECT_TRUE(slotOf<bool (*)(IPluginController*, const std::string&, bool)>(c, S::SaveDocumentAsPNG)(c, path, false));
  EXPECT_EQ(log, "png /tmp/x.jpg in place");

  StringHolder* holder = slotOf<StringHolder* (*)(IPluginController*)>(c, S::GetDocumentPath)(c);
  EXPECT_EQ(log, "path");
  ASSERT_NE(holder, nullptr);
  // The module reads the text at the holder's very start.
  const char* text = nullptr;
  std::memcpy(&text, holder, sizeof text);
  EXPECT_STREQ(text, "/p");
  EXPECT_NE(slotOf<StringHolder* (*)(IPluginController*)>(c, S::GetDocumentTitle)(c), nullptr);
  EXPECT_EQ(log, "title");

  double w = 0, h = 0;
  EXPECT_TRUE(slotOf<bool (*)(IPluginController*, double*, double*)>(c, S::GetDocumentSize)(c, &w, &h));
  EXPECT_EQ(log, "size");
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  int32_t a = 0, b = 0, f = 0;
  EXPECT_TRUE(slotOf<bool (*)(IPluginController*, int32_t*, int32_t*, int32_t*)>(c, S::GetHostVersion)(c, &a, &b, &f));
  EXPECT_EQ(log, "version");
  EXPECT_EQ(a * 100 + b * 10 + f, 1023);

  int32_t code = 0;
  EXPECT_TRUE(slotOf<bool (*)(IPluginController*, int32_t*)>(c, S::GetDocumentDepthCode)(c, &code));
  EXPECT_EQ(log, "depth");
  EXPECT_TRUE(slotOf<bool (*)(IPluginController*)>(c, S::HasOpenDocument)(c));
  EXPECT_EQ(log, "has");
  slotOf<void (*)(IPluginController*, StringHolder*)>(c, S::ReleaseString)(c, holder);
  EXPECT_EQ(log, "release path");
}

TEST(BridgeLayout, DestructorComesAfterEveryOperation) {
  std::string log;
  alignas(Recording) unsigned char storage[sizeof(Recording)];
  IPluginController* c = new (storage) Recording(&log);
  // The first destructor slot destroys without freeing: safe on this stack object.
  slotOf<void (*)(IPluginController*)>(c, PluginControllerSlot::Destructor)(c);
  EXPECT_EQ(log, "destroyed");
}

}  // namespace
