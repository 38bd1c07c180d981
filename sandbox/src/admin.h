// The admin endpoint under /admin/: fault switches, token revocation and account limits
// at run time. Every request must carry the secret printed at start in the header
// X-Sandbox-Admin-Secret; without it nothing is done.
#pragma once

#include <httplib.h>

#include "service.h"

namespace sandbox {

void registerAdmin(httplib::Server& server, Service& svc);

}  // namespace sandbox
