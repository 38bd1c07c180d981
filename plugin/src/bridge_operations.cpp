// The controller's answers to the interface module. Every operation keeps exceptions on this
// side of the boundary: a suite the host does not offer turns into false or null.
#include <cstring>
#include <new>

#include "conversions.h"
#include "host_properties.h"
#include "plugin_controller.h"
#include "scripting_reads.h"
#include "suite_table.h"

namespace com::Mirrowdale::Quorvelle {

namespace {

// Copies the text into a new NUL-terminated array and records its length without the NUL; an empty
// string gives a one-byte array holding only the NUL. The holder and its array are released
// together by freeHolder, which ReleaseString offers to the caller.
StringHolder* makeHolder(const std::string& text) {
  auto* chars = new char[text.size() + 1];
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
  return new StringHolder{chars, text.size()};
}

// Null is accepted and ignored, so passing back the null result of a failed read does nothing.
void freeHolder(StringHolder* holder) {
  if (!holder) return;
  delete[] holder->text;
  delete holder;
}

// Runs an operation so that nothing it throws reaches the caller.
template <typename T, typename F>
T guarded(T onFailure, F&& operation) {
  // The catch-all covers HostFailure from suite lookups as well as allocation failures, so every
  // operation built on it returns onFailure instead of letting an exception out.
  try {
    return operation();
  } catch (...) {
    return onFailure;
  }
}

// -1 when the host cannot say; 0 when it gave no identifier.
int32_t GetCurrentDocumentIdentifier() {
  int32_t identifier = 0;
  if (GetTargetProperty(HOST_CLASS_DOCUMENT, HOST_KEY_DOCUMENT_ID,
                        DescriptorOut::integer(&identifier)) != 0)
    return -1;
  return identifier;
}

// Descriptors made for one save, freed however the save ends.
struct SaveDescriptors {
  const HostDescriptorSuite& suite;
  HostDescriptor save = nullptr;
  HostDescriptor format = nullptr;
  HostDescriptor answer = nullptr;
  // Frees only the descriptors that were made, so a return after any failed step releases exactly
  // what exists so far, including an answer that play may have filled in.
  ~SaveDescriptors() {
    for (HostDescriptor d : {save, format, answer})
      if (d) suite.free(d);
  }
};

// Owns one alias handle and disposes of it through the handle suite when the scope ends; a null
// handle means there is nothing to give back.
struct HeldAlias {
  HostHandle handle = nullptr;
  ~HeldAlias() {
    if (!handle) return;
    try {
      handleSuite().dispose(handle);
    } catch (...) {
      // Without a handle suite there is no way to give the handle back.
    }
  }
};

}  // namespace

bool PluginController::SaveDocumentAsJPEG(const std::string& path, int32_t quality) {
  return guarded(false, [&] {
    // Declared before the descriptors, so on every return the descriptors are freed first and the
    // alias they refer to is disposed of last.
    HeldAlias alias;
    MakeAliasForNewFile(path, alias.handle);
    // MakeAliasForNewFile leaves the handle null on any failure, and that null is the only failure
    // signal used here; the returned code is not examined.
    if (!alias.handle) return false;
    const HostDescriptorSuite& d = descriptorSuite();
    const HostControlSuite& control = controlSuite();
    SaveDescriptors held{d};
    // Each suite call returns 0 on success, so any nonzero code short-circuits the chain and the
    // whole save reports false.
    if (d.make(&held.save) || d.make(&held.format)) return false;
    if (d.putInteger(held.format, HOST_KEY_JPEG_QUALITY, quality) ||
        d.putEnumerated(held.format, HOST_KEY_MATTE, HOST_ENUM_MATTE, HOST_MATTE_NONE))
      return false;
    // The format descriptor is filled completely before it is nested under the as-key of the save
    // descriptor.
    if (d.putObject(held.save, HOST_KEY_AS, HOST_CLASS_JPEG, held.format) ||
        d.putBoolean(held.save, HOST_KEY_COPY, HOST_TRUE) ||
        d.putBoolean(held.save, HOST_KEY_LOWER_CASE, HOST_TRUE) ||
        d.putBoolean(held.save, HOST_KEY_EXTENSION, HOST_TRUE) ||
        d.putAlias(held.save, HOST_KEY_IN, alias.handle))
      return false;
    // Succeeds only when the host returns 0 for the silent save; the answer descriptor is never
    // read, only freed.
    return control.play(HOST_EVENT_SAVE, held.save, HOST_DIALOG_SILENT, &held.answer) == 0;
  });
}

bool PluginController::SaveDocumentAsPNG(const std::string& path, bool asCopy) {
  return guarded(false, [&] {
    HeldAlias alias;
    MakeAliasForNewFile(path, alias.handle);
    if (!alias.handle) return false;
    const HostDescriptorSuite& d = descriptorSuite();
    const HostControlSuite& control = controlSuite();
    SaveDescriptors held{d};
    // Unlike the JPEG save, the alias is added right after the save descriptor is made, and the
    // format is nested last; no quality, matte or lower-case key is set.
    if (d.make(&held.save) || d.putAlias(held.save, HOST_KEY_IN, alias.handle)) return false;
    if (d.make(&held.format) ||
        d.putEnumerated(held.format, HOST_KEY_PNG_INTERLACE, HOST_ENUM_PNG_INTERLACE,
                        HOST_PNG_INTERLACE_NONE) ||
        d.putEnumerated(held.format, HOST_KEY_PNG_FILTER, HOST_ENUM_PNG_FILTER,
                        HOST_PNG_FILTER_ADAPTIVE))
      return false;
    // Without asCopy no 'Cpy ' key at all: the host's own default applies.
    if (asCopy && d.putBoolean(held.save, HOST_KEY_COPY, HOST_TRUE)) return false;
    if (d.putBoolean(held.save, HOST_KEY_EXTENSION, HOST_TRUE) ||
        d.putObject(held.save, HOST_KEY_AS, HOST_CLASS_PNG, held.format))
      return false;
    return control.play(HOST_EVENT_SAVE, held.save, HOST_DIALOG_SILENT, &held.answer) == 0;
  });
}

StringHolder* PluginController::GetDocumentPath() {
  return guarded<StringHolder*>(nullptr, [&]() -> StringHolder* {
    const int32_t identifier = GetCurrentDocumentIdentifier();
    if (identifier < 0) return nullptr;
    // The alias read below must be given back through the handle suite: make sure it is
    // there before the host hands one out.
    handleSuite();
    HeldAlias alias;
    if (GetPropertyByIdentifier(static_cast<uint32_t>(identifier), HOST_CLASS_DOCUMENT,
                                HOST_KEY_FILE_REFERENCE, DescriptorOut::alias(&alias.handle)) != 0)
      return nullptr;
    if (!alias.handle) return makeHolder(std::string());  // never saved: no file yet
    std::string path;
    // A failed resolution yields null rather than an empty string, so callers can tell a document
    // that was never saved from one whose file cannot be resolved.
    if (AliasToPath(alias.handle, path) != 0) return nullptr;
    return makeHolder(path);
  });
}

StringHolder* PluginController::GetDocumentTitle() {
  return guarded<StringHolder*>(nullptr, [&]() -> StringHolder* {
    std::string title;
    if (GetTitleProperty(title) != 0) return nullptr;
    return makeHolder(title);
  });
}

bool PluginController::GetDocumentSize(double* width, double* height) {
  // Null outputs are refused before any host call. The outputs are written only after both reads
  // succeed, and the width is not read when the height read fails.
  if (!width || !height) return false;
  return guarded(false, [&] {
    int32_t h = 0;
    int32_t w = 0;
    if (GetDocumentHeightProperty(h) != 0 || GetDocumentWidthProperty(w) != 0) return false;
    *width = static_cast<double>(w);
    *height = static_cast<double>(h);
    return true;
  });
}

bool PluginController::GetHostVersion(int32_t* major, int32_t* minor, int32_t* fix) {
  if (!major || !minor || !fix) return false;
  return guarded(false, [&] {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    // All three parts are held locally, so a failed read leaves the caller's values unchanged.
    if (GetVersionProperty(a, b, c) != 0) return false;
    *major = a;
    *minor = b;
    *fix = c;
    return true;
  });
}

bool PluginController::GetDocumentDepthCode(int32_t* code) {
  if (!code) return false;
  return guarded(false, [&] {
    int32_t bits = 0;
    if (GetTargetProperty(HOST_CLASS_DOCUMENT, HOST_KEY_DEPTH, DescriptorOut::integer(&bits)) != 0)
      return false;
    // The host's bit depth is mapped to a code: 8 bits gives 3, and 16 or 1 bits give 2. Any other
    // depth leaves *code untouched and returns false.
    switch (bits) {
      case 8: *code = 3; return true;
      case 16:
      case 1: *code = 2; return true;
      default: return false;
    }
  });
}

bool PluginController::HasOpenDocument() {
  return guarded(false, [&] {
    int32_t identifier = 0;
    // True only when the read succeeds and the identifier is not negative; unlike
    // GetCurrentDocumentIdentifier, a failed read counts as no document here rather than -1.
    return GetTargetProperty(HOST_CLASS_DOCUMENT, HOST_KEY_DOCUMENT_ID,
                             DescriptorOut::integer(&identifier)) == 0 &&
           identifier >= 0;
  });
}

void PluginController::ReleaseString(StringHolder* holder) { freeHolder(holder); }

}  // namespace com::Mirrowdale::Quorvelle
