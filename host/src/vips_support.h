// libvips start-up and error text, shared by the document code.
#pragma once

#include <vips/vips8>

#include <string>

namespace easel {

// Starts libvips once per process (safe to call often).
void ensureVipsStarted();

// The message of a libvips failure, without trailing newlines.
std::string lastVipsError(const vips::VError& error);

}  // namespace easel
