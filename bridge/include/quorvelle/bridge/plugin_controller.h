// IPluginController: how the interface module asks the host plug-in about the host's current
// document. The module calls these operations by their position in the table of virtual
// operations, compiled separately from the plug-in, so the order and signatures below are a
// calling contract: never insert, remove or reorder an operation, and keep the destructor last.
// PluginControllerSlot names each position; the bridge tests call every slot through the raw
// table and check which operation answers, so a reordering cannot go unnoticed.
//
// All operations run on the host's main thread. None of them throws: a failure is false or null.
#pragma once

#include <cstdint>
#include <string>

#include "quorvelle/bridge/string_holder.h"

namespace com::Mirrowdale::Quorvelle {

// Results cross the boundary as one byte; the caller tests the low byte only.
static_assert(sizeof(bool) == 1, "the bridge passes booleans as one byte");

class IPluginController {
 public:
  // Writes a JPEG copy of the current document to `path` (UTF-8 POSIX path); quality on the
  // host's scale 0..12. True when the host saved.
  virtual bool SaveDocumentAsJPEG(const std::string& path, int32_t quality) = 0;
  // Writes the current document as PNG to `path`; asCopy keeps the document where it was.
  virtual bool SaveDocumentAsPNG(const std::string& path, bool asCopy) = 0;
  // The current document's file path; the empty text for a never-saved document; null when
  // there is no document or its file cannot be found. Give it back with ReleaseString.
  virtual StringHolder* GetDocumentPath() = 0;
  // The host's title of the current document, or null. Give it back with ReleaseString.
  virtual StringHolder* GetDocumentTitle() = 0;
  // Pixel width and height; true when both were written.
  virtual bool GetDocumentSize(double* width, double* height) = 0;
  // The host's version; true when all three were written.
  virtual bool GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) = 0;
  // 3 for 8 bits per channel, 2 for 16 or 1; false (nothing written) for any other depth.
  virtual bool GetDocumentDepthCode(int32_t* code) = 0;
  virtual bool HasOpenDocument() = 0;
  // Frees a holder returned by GetDocumentPath or GetDocumentTitle; null is ignored.
  virtual void ReleaseString(StringHolder* holder) = 0;
  // Only the plug-in destroys its controller; declared last so it takes the last slots.
  virtual ~IPluginController() = default;
};

// Position of each operation in the table of virtual operations (declaration order).
// The destructor follows ReleaseString; the compiler may give it more than one slot.
enum class PluginControllerSlot : int {
  SaveDocumentAsJPEG = 0,
  SaveDocumentAsPNG = 1,
  GetDocumentPath = 2,
  GetDocumentTitle = 3,
  GetDocumentSize = 4,
  GetHostVersion = 5,
  GetDocumentDepthCode = 6,
  HasOpenDocument = 7,
  ReleaseString = 8,
  Destructor = 9,
};

}  // namespace com::Mirrowdale::Quorvelle
