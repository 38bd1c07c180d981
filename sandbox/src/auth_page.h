// The sign-in page a desktop application sends its user to: it shows which application
// asks for which permission, signs a sandbox user in, and on "authorize" marks the frob
// so the application's token exchange succeeds once.
#pragma once

#include <httplib.h>

#include "service.h"

namespace sandbox {

void registerAuthPage(httplib::Server& server, Service& svc);

}  // namespace sandbox
