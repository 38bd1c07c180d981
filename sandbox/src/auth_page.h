// The sign-in page a desktop application sends its user to: it shows which application
// asks for which permission, signs a sandbox user in, and on "authorize" marks the frob
// so the application's token exchange succeeds once.
#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "model.h"
#include "service.h"

namespace sandbox {

// The sandbox user the browser is signed in as (its session cookie), if any.
std::optional<User> sessionUser(Service& svc, const httplib::Request& req);
// The Set-Cookie value that signs the browser in with a new session.
std::string sessionCookie(const std::string& session);
// Checks a user name and password typed into a sign-in form.
std::optional<User> checkPassword(Service& svc, const std::string& username,
                                  const std::string& password);

void registerAuthPage(httplib::Server& server, Service& svc);

}  // namespace sandbox
