// Wires the endpoints into an HTTP server with the limits that keep it bounded: a fixed
// worker pool, read/write timeouts, a body limit, and no body read for unknown paths.
#pragma once

#include <httplib.h>

#include "service.h"

namespace sandbox {

void configureServer(httplib::Server& server, Service& svc);

}  // namespace sandbox
