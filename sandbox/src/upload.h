// The photo upload endpoint: a multipart form whose "photo" part is streamed to the
// store folder while the other parts become the (signed) upload arguments.
#pragma once

#include <httplib.h>

#include <string_view>

#include "service.h"

namespace sandbox {

// The image format of a file from its first bytes ("jpg", "png", ...), or empty.
std::string_view sniffImageFormat(std::string_view head);

void registerUpload(httplib::Server& server, Service& svc);

}  // namespace sandbox
