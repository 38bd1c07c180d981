// Run by the build before either deliverable is linked: calls every position of
// IPluginController's table of virtual operations the way the other deliverable's code does
// (a plain function taking the object first) and fails the build when a position does not
// reach its operation. The order is a calling contract between two separately built
// libraries, so a reordered declaration must never produce a package.
#include <cstdio>
#include <cstring>
#include <string>

#include "quorvelle/bridge/plugin_controller.h"

namespace {

using namespace com::Mirrowdale::Quorvelle;
using S = PluginControllerSlot;

class Probe final : public IPluginController {
 public:
  S reached = S::Destructor;
  bool SaveDocumentAsJPEG(const std::string&, int32_t) override { return hit(S::SaveDocumentAsJPEG); }
  bool SaveDocumentAsPNG(const std::string&, bool) override { return hit(S::SaveDocumentAsPNG); }
  StringHolder* GetDocumentPath() override {
    hit(S::GetDocumentPath);
    return nullptr;
  }
  StringHolder* GetDocumentTitle() override {
    hit(S::GetDocumentTitle);
    return nullptr;
  }
  bool GetDocumentSize(double*, double*) override { return hit(S::GetDocumentSize); }
  bool GetHostVersion(int32_t*, int32_t*, int32_t*) override { return hit(S::GetHostVersion); }
  bool GetDocumentDepthCode(int32_t*) override { return hit(S::GetDocumentDepthCode); }
  bool HasOpenDocument() override { return hit(S::HasOpenDocument); }
  void ReleaseString(StringHolder*) override { hit(S::ReleaseString); }

 private:
  bool hit(S slot) {
    reached = slot;
    return true;
  }
};

template <typename Fn>
Fn slotOf(IPluginController* object, S slot) {
  void** table = nullptr;
  std::memcpy(&table, object, sizeof table);
  Fn fn = nullptr;
  std::memcpy(&fn, &table[static_cast<int>(slot)], sizeof fn);
  return fn;
}

}  // namespace

int main() {
  Probe probe;
  IPluginController* c = &probe;
  const std::string path = "/x";
  int32_t a = 0, b = 0, d = 0;
  double w = 0, h = 0;
  int failures = 0;
  const auto expect = [&](S slot, const char* name) {
    if (probe.reached == slot) return;
    std::fprintf(stderr, "IPluginController: position %d does not reach %s\n", static_cast<int>(slot), name);
    ++failures;
  };
  slotOf<bool (*)(IPluginController*, const std::string&, int32_t)>(c, S::SaveDocumentAsJPEG)(c, path, 1);
  expect(S::SaveDocumentAsJPEG, "SaveDocumentAsJPEG");
  slotOf<bool (*)(IPluginController*, const std::string&, bool)>(c, S::SaveDocumentAsPNG)(c, path, true);
  expect(S::SaveDocumentAsPNG, "SaveDocumentAsPNG");
  slotOf<StringHolder* (*)(IPluginController*)>(c, S::GetDocumentPath)(c);
  expect(S::GetDocumentPath, "GetDocumentPath");
  slotOf<StringHolder* (*)(IPluginController*)>(c, S::GetDocumentTitle)(c);
  expect(S::GetDocumentTitle, "GetDocumentTitle");
  slotOf<bool (*)(IPluginController*, double*, double*)>(c, S::GetDocumentSize)(c, &w, &h);
  expect(S::GetDocumentSize, "GetDocumentSize");
  slotOf<bool (*)(IPluginController*, int32_t*, int32_t*, int32_t*)>(c, S::GetHostVersion)(c, &a, &b, &d);
  expect(S::GetHostVersion, "GetHostVersion");
  slotOf<bool (*)(IPluginController*, int32_t*)>(c, S::GetDocumentDepthCode)(c, &a);
  expect(S::GetDocumentDepthCode, "GetDocumentDepthCode");
  slotOf<bool (*)(IPluginController*)>(c, S::HasOpenDocument)(c);
  expect(S::HasOpenDocument, "HasOpenDocument");
  slotOf<void (*)(IPluginController*, StringHolder*)>(c, S::ReleaseString)(c, nullptr);
  expect(S::ReleaseString, "ReleaseString");
  return failures == 0 ? 0 : 1;
}
