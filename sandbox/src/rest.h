// The REST endpoint: arguments from the query string, a urlencoded body or multipart
// fields (or several at once), checked and dispatched to the method table.
#pragma once

#include <httplib.h>

#include "answer.h"
#include "oauth.h"
#include "params.h"
#include "service.h"

namespace sandbox {

// Runs one method call from its raw arguments (signature checked over the bytes as sent).
// An OAuth-signed call needs the address it was signed for.
Answer callMethod(Service& svc, const Params& rawParams, const SignedTarget* target = nullptr);

void registerRest(httplib::Server& server, Service& svc);

}  // namespace sandbox
