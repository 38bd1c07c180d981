#include "auth_page.h"

#include <variant>

#include "answer.h"
#include "form.h"
#include "html.h"
#include "params.h"
#include "signature.h"

namespace sandbox {

namespace {
constexpr const char* kSessionCookie = "sandbox_session";

struct LoginRequest {
  App app;
  Frob frob;
  Perm perms = Perm::None;
  bool fresh = false;
  std::string query;  // as signed, carried through the form unchanged
};

std::string permDescription(Perm p) {
  switch (p) {
    case Perm::Read: return "see your photos, including private ones";
    case Perm::Write: return "see your photos and upload, edit and add photos to sets";
    case Perm::Delete: return "see, upload, edit and delete your photos";
    case Perm::None: break;
  }
  return "nothing";
}

// Checks the login address exactly as it was signed; an error text for the page otherwise.
std::variant<LoginRequest, std::string> checkLogin(Service& svc, const std::string& query) {
  Params p;
  parseUrlEncoded(query, p);
  const auto key = findParam(p, "api_key");
  if (!key || key->empty()) return std::string("The address has no API key.");
  auto app = svc.repo.findApp(*key);
  if (!app) return std::string("Invalid API Key (Key not found)");
  const auto sig = findParam(p, "api_sig");
  if (!sig) return std::string("Missing signature");
  if (!signaturesMatch(apiSignature(app->secret, p), *sig)) return std::string("Invalid signature");
  const auto perms = parsePerm(findParam(p, "perms").value_or(""));
  if (!perms || *perms == Perm::None) return std::string("The address asks for no valid permission.");
  const auto frob = svc.repo.findFrob(findParam(p, "frob").value_or(""));
  if (!frob || frob->apiKey != app->apiKey || frob->state != FrobState::Pending ||
      nowSeconds() >= frob->createdAt + svc.options.frobLifetimeSeconds)
    return std::string("Invalid frob");
  return LoginRequest{*app, *frob, *perms, findParam(p, "fresh").value_or("0") == "1", query};
}

std::string errorPage(const std::string& message) {
  return htmlPage("Authorization failed",
                  "<h1>Authorization failed</h1>\n<p id=\"error\" class=\"error\">" +
                      xmlEscape(message) + "</p>");
}

std::string formPage(const LoginRequest& login, const std::optional<User>& signedIn,
                     const std::string& error) {
  std::string body = "<h1>Authorize <span id=\"app-name\">" + xmlEscape(login.app.name) +
                     "</span>?</h1>\n<p><strong>" + xmlEscape(login.app.name) +
                     "</strong> would like <strong id=\"perms\">" +
                     std::string(permName(login.perms)) + "</strong> permission: it could " +
                     permDescription(login.perms) + ".</p>\n";
  if (!login.app.description.empty())
    body += "<p id=\"app-description\">" + xmlEscape(login.app.description) + "</p>\n";
  if (!error.empty()) body += "<p id=\"error\" class=\"error\">" + xmlEscape(error) + "</p>\n";
  body += "<form id=\"authorize-form\" method=\"post\" action=\"/services/auth/\">\n";
  body += "<input type=\"hidden\" name=\"login\" value=\"" + xmlEscape(login.query) + "\">\n";
  if (signedIn) {
    body += "<p id=\"signed-in\">Signed in as <strong>" + xmlEscape(signedIn->username) +
            "</strong>.</p>\n";
  } else {
    body +=
        "<fieldset id=\"signin\"><legend>Sign in to the sandbox</legend>\n"
        "<label>User name <input id=\"username\" name=\"username\" autocomplete=\"username\" "
        "required></label>\n"
        "<label>Password <input id=\"password\" name=\"password\" type=\"password\" "
        "autocomplete=\"current-password\" required></label>\n</fieldset>\n";
  }
  body +=
      "<button id=\"authorize\" type=\"submit\" name=\"decision\" value=\"authorize\">"
      "OK, I'll authorize it</button>\n"
      "<button id=\"deny\" type=\"submit\" name=\"decision\" value=\"deny\" formnovalidate>"
      "No thanks</button>\n</form>";
  return htmlPage("Authorize " + login.app.name, body);
}

void sendHtml(httplib::Response& res, int status, const std::string& html) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Frame-Options", "DENY");
  res.set_content(html, kHtmlType);
}

void showPage(Service& svc, const httplib::Request& req, httplib::Response& res) {
  const auto q = req.target.find('?');
  const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
  auto checked = checkLogin(svc, query);
  if (auto* error = std::get_if<std::string>(&checked)) return sendHtml(res, 400, errorPage(*error));
  const auto& login = std::get<LoginRequest>(checked);
  // A fresh sign-in ignores the browser's session, so another account can be chosen.
  const auto user = login.fresh ? std::nullopt : sessionUser(svc, req);
  sendHtml(res, 200, formPage(login, user, {}));
}

void submit(Service& svc, const httplib::Request& req, httplib::Response& res,
            const httplib::ContentReader& reader) {
  Params form;
  if (readForm(req, reader, FormLimits{64 * 1024}, form) != FormResult::Ok) {
    res.set_header("Connection", "close");
    return sendHtml(res, 400, errorPage("The form could not be read."));
  }
  auto checked = checkLogin(svc, findParam(form, "login").value_or(""));
  if (auto* error = std::get_if<std::string>(&checked)) return sendHtml(res, 400, errorPage(*error));
  const auto& login = std::get<LoginRequest>(checked);

  std::optional<User> user;
  const auto username = nonEmptyParam(form, "username");
  if (username) {
    user = svc.repo.findUserByName(*username);
    const std::string password = findParam(form, "password").value_or("");
    if (!user || !signaturesMatch(md5Hex(user->password), md5Hex(password))) user.reset();
  } else if (!login.fresh) {
    user = sessionUser(svc, req);
  }
  const bool authorize = findParam(form, "decision").value_or("") == "authorize";
  if (!authorize) {
    svc.repo.setFrobState(login.frob.frob, FrobState::Denied, "", Perm::None);
    return sendHtml(res, 200,
                    htmlPage("Not authorized", "<h1 id=\"result\">You did not authorize " +
                                                   xmlEscape(login.app.name) + ".</h1>"));
  }
  if (!user)
    return sendHtml(res, 200, formPage(login, std::nullopt,
                                       username ? "Wrong user name or password."
                                                : "Please sign in first."));
  {
    auto guard = svc.repo.guard();
    const auto frob = svc.repo.findFrob(login.frob.frob);
    if (!frob || frob->state != FrobState::Pending)
      return sendHtml(res, 400, errorPage("Invalid frob"));
    svc.repo.setFrobState(login.frob.frob, FrobState::Authorized, user->nsid, login.perms);
  }
  const std::string session = svc.repo.createSession(user->nsid, nowSeconds());
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session +
                                   "; Path=/; HttpOnly; SameSite=Lax");
  sendHtml(res, 200,
           htmlPage("Authorized",
                    "<h1 id=\"result\">You have authorized " + xmlEscape(login.app.name) +
                        ".</h1>\n<p>Signed in as <strong id=\"authorized-user\">" +
                        xmlEscape(user->username) +
                        "</strong>. You can close this window and return to the application.</p>"));
}
}  // namespace

std::optional<User> sessionUser(Service& svc, const httplib::Request& req) {
  const std::string cookies = req.get_header_value("Cookie");
  const std::string prefix = std::string(kSessionCookie) + "=";
  size_t pos = 0;
  while (pos < cookies.size()) {
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    std::string item = cookies.substr(pos, end - pos);
    item.erase(0, item.find_first_not_of(' '));
    if (item.rfind(prefix, 0) == 0) {
      if (auto nsid = svc.repo.sessionUser(item.substr(prefix.size())))
        return svc.repo.findUserByNsid(*nsid);
    }
    pos = end + 1;
  }
  return std::nullopt;
}

std::string sessionCookie(const std::string& session) {
  return std::string(kSessionCookie) + "=" + session + "; Path=/; HttpOnly; SameSite=Lax";
}

std::optional<User> checkPassword(Service& svc, const std::string& username,
                                  const std::string& password) {
  auto user = svc.repo.findUserByName(username);
  // Compared as digests so the time taken says nothing about the password.
  if (!user || !signaturesMatch(md5Hex(user->password), md5Hex(password))) return std::nullopt;
  return user;
}

void registerAuthPage(httplib::Server& server, Service& svc) {
  server.Get("/services/auth/?", [&svc](const httplib::Request& req, httplib::Response& res) {
    showPage(svc, req, res);
  });
  server.Post("/services/auth/?", [&svc](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
    submit(svc, req, res, reader);
  });
}

}  // namespace sandbox
