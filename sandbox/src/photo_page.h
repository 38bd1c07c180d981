// A photo's page at the address clients build for it, and the photo file itself, so a
// person (or a test) can see what was uploaded.
#pragma once

#include <httplib.h>

#include "service.h"

namespace sandbox {

void registerPhotoPages(httplib::Server& server, Service& svc);

}  // namespace sandbox
