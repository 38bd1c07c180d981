// What the conversion tests share: the Qt application, waiting on the event loop, a plug-in
// controller that answers a fixed document, and a delegate that records what it hears.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quorvelle/bridge/plugin_controller.h"
#include "quorvelle/conversion/file_manager.h"

namespace conversion_test {

void qtApplication();

// Runs the event loop until `done` holds; false when it still does not after `seconds`.
bool processEventsUntil(const std::function<bool()>& done, int seconds = 120);

// Answers a fixed path and size. The FileManager only reads these two facts; the document
// itself lives in whichever host the script addresses.
class FixedController : public com::Mirrowdale::Quorvelle::IPluginController {
 public:
  std::optional<std::string> path;            // none: GetDocumentPath gives null
  std::optional<std::pair<double, double>> size;  // none: GetDocumentSize answers false
  int released = 0;
  int handedOut = 0;

  bool SaveDocumentAsJPEG(const std::string&, int32_t) override { return false; }
  bool SaveDocumentAsPNG(const std::string&, bool) override { return false; }
  com::Mirrowdale::Quorvelle::StringHolder* GetDocumentPath() override;
  com::Mirrowdale::Quorvelle::StringHolder* GetDocumentTitle() override { return nullptr; }
  bool GetDocumentSize(double* width, double* height) override;
  bool GetHostVersion(int32_t*, int32_t*, int32_t*) override { return false; }
  bool GetDocumentDepthCode(int32_t*) override { return false; }
  bool HasOpenDocument() override { return true; }
  void ReleaseString(com::Mirrowdale::Quorvelle::StringHolder* holder) override;

 private:
  std::string text_;
  com::Mirrowdale::Quorvelle::StringHolder holder_{nullptr, 0};
};

class RecordingDelegate : public com::Mirrowdale::Quorvelle::FileManagerDelegate {
 public:
  struct Call {
    com::Mirrowdale::Quorvelle::FileManager* manager;
    bool result;
    std::optional<QString> path;
    bool fileExisted;  // the converted file was there when the delegate heard of it
  };
  std::vector<Call> calls;
  std::function<void(com::Mirrowdale::Quorvelle::FileManager&)> then;

  void fileManagerDidConvertFile(com::Mirrowdale::Quorvelle::FileManager& manager, bool result) override;
};

bool exists(const QString& path);  // anything at the path, links not followed
QString folderOf(const QString& path);
void setEnv(const char* name, const QString& value);

}  // namespace conversion_test
