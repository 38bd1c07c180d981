// The sign-in page clicked in a real headless Chromium.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "oauth_signing.h"
#include "params.h"
#include "sandbox_process.h"
#include "test_support.h"

using namespace sandbox_test;

namespace {
struct DriverRun {
  int status = -1;
  std::string output;
};

DriverRun runDriver(const std::vector<std::string>& args) {
  const auto script = quorvelle::test::sourceDir() / "tests/support/browser/authorize.mjs";
  std::string cmd = "node '" + script.string() + "'";
  for (const auto& a : args) cmd += " '" + a + "'";  // the arguments hold no quotes
  cmd += " 2>&1";
  DriverRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) run.output.append(buf.data(), n);
  const int rc = pclose(p);
  run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return run;
}

std::string newFrob(const SandboxProcess& sb) {
  return elementText(rest(sb, {{"method", "flickr.auth.getFrob"}}), "frob").value_or("");
}
}  // namespace

class SandboxBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "/usr/bin/chromium is not installed";
    if (!std::filesystem::exists(quorvelle::test::sourceDir() / "node_modules/playwright-core"))
      GTEST_SKIP() << "node_modules/playwright-core is missing (run scripts/setup)";
  }
};

TEST_F(SandboxBrowser, SignInAuthorizeThenFreshSignInAsAnother) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  const std::string first = newFrob(sb), second = newFrob(sb), third = newFrob(sb);
  // Same browser profile: signed in once, the second address only asks to authorise;
  // the third asks for a fresh sign-in and must show the form again.
  const DriverRun run = runDriver({"--url", loginUrl(sb, first), "--url", loginUrl(sb, second), "--url",
                             loginUrl(sb, third, "write", true), "--user", "demo"});
  ASSERT_EQ(run.status, 0) << run.output;
  const auto lines = run.output;
  EXPECT_NE(lines.find("\"signinShown\":true,\"authorized\":true"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\"signinShown\":false,\"authorized\":true"), std::string::npos) << lines;
  const size_t lastLine = lines.rfind("{\"url\"");
  EXPECT_NE(lines.find("\"signinShown\":true", lastLine), std::string::npos) << lines;
  for (const auto& frob : {first, second, third}) {
    const auto answer = rest(sb, {{"method", "flickr.auth.getToken"}, {"frob", frob}});
    EXPECT_EQ(attribute(answer, "user", "username"), "demo") << answer;
  }
}

TEST_F(SandboxBrowser, DenyLeavesTheFrobWithoutToken) {
  SandboxProcess sb;
  const std::string frob = newFrob(sb);
  const DriverRun run = runDriver({"--url", loginUrl(sb, frob), "--user", "demo", "--deny"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("You did not authorize Quorvelle"), std::string::npos) << run.output;
  EXPECT_EQ(errorCode(rest(sb, {{"method", "flickr.auth.getToken"}, {"frob", frob}})), 108);
}

TEST_F(SandboxBrowser, OAuthPageRedirectsTheBrowserToTheLoopbackListener) {
  SandboxProcess sb;
  ASSERT_TRUE(sb.running());
  // What a desktop application does: listen on 127.0.0.1 for the one redirect.
  httplib::Server listener;
  std::mutex mutex;
  std::string token, verifier;
  listener.Get("/done", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      token = req.get_param_value("oauth_token");
      verifier = req.get_param_value("oauth_verifier");
    }
    res.set_content("<h1 id=\"result\">You have authorized the application.</h1>", "text/html");
  });
  const int port = listener.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { listener.listen_after_bind(); });
  struct Stop {
    httplib::Server& s;
    std::thread& t;
    ~Stop() {
      s.stop();
      t.join();
    }
  } stop{listener, serving};

  const std::string url = sb.baseUrl() + "/services/oauth/request_token";
  auto c = sb.client();
  auto asked = c.Post("/services/oauth/request_token",
                      encodeQuery(signed_({{"oauth_callback", "http://127.0.0.1:" + std::to_string(port) + "/done"}},
                                          "POST", url, "")),
                      "application/x-www-form-urlencoded");
  ASSERT_TRUE(asked);
  ASSERT_EQ(asked->status, 200) << asked->body;
  sandbox::Params fields;
  sandbox::parseUrlEncoded(asked->body, fields);
  const std::string temporary = sandbox::findParam(fields, "oauth_token").value_or("");
  const std::string secret = sandbox::findParam(fields, "oauth_token_secret").value_or("");

  const DriverRun run = runDriver({"--url", sb.baseUrl() + "/services/oauth/authorize?oauth_token=" +
                                                enc(temporary) + "&perms=write",
                                   "--user", "demo"});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("\"signinShown\":true,\"authorized\":true"), std::string::npos) << run.output;
  std::lock_guard lock(mutex);
  EXPECT_EQ(token, temporary);
  ASSERT_FALSE(verifier.empty());
  auto exchanged = c.Post("/services/oauth/access_token",
                          encodeQuery(signed_({{"oauth_verifier", verifier}}, "POST",
                                              sb.baseUrl() + "/services/oauth/access_token", secret, temporary)),
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(exchanged);
  EXPECT_EQ(exchanged->status, 200) << exchanged->body;
  EXPECT_NE(exchanged->body.find("username=demo"), std::string::npos) << exchanged->body;
}
