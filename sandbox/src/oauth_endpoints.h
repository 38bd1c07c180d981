// The OAuth sign-in: /services/oauth/request_token, the authorisation page at
// /services/oauth/authorize, and /services/oauth/access_token.
#pragma once

#include <httplib.h>

#include "service.h"

namespace sandbox {

void registerOAuth(httplib::Server& server, Service& svc);

}  // namespace sandbox
