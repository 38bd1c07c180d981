#include "session_fixture.h"

#include <QFile>
#include <QLabel>

#include <cstdlib>

#include "quorvelle/appkit/main_queue.h"
#include "quorvelle/appkit/sheets.h"
#include "quorvelle/flickr/response.h"
#include "quorvelle/preferences/Defaults.h"
#include "sandbox_session.h"
#include "test_support.h"

namespace session_test {

namespace flickr = quorvelle::flickr;
using com::Mirrowdale::Quorvelle::Defaults;

void seedPreferencesFromResource() {
  static bool done = false;
  if (done) return;
  done = true;
  ASSERT_TRUE(ui_test::seedDefaultsFromResource()) << "the staged Defaults resource does not read as a dictionary";
}

void storeAccount(const SeededAccount& account, bool lastUsed) {
  Defaults& defaults = Defaults::sharedInstance();
  defaults.setToken(QString::fromLatin1(account.token), QString::fromLatin1(account.username));
  if (lastUsed) defaults.setLastUserAccount(QString::fromLatin1(account.username));
}

QStringList openedAddresses() { return ui_test::recordedOpenings(); }

bool isAlert(QWidget* sheet) { return sheet && sheet->objectName() == u"alertPanel"; }

QString alertTitle(QWidget* sheet) {
  if (!isAlert(sheet)) return {};
  auto* label = sheet->findChild<QLabel*>(QStringLiteral("alertMessage"));
  return label ? label->text() : QString();
}

void SessionTest::SetUp() {
  seedPreferencesFromResource();
  std::string why;
  sandbox_ = flickr::test::Sandbox::start(
      {QStringLiteral("--seed"), QStringLiteral(SESSION_FIXTURES "/accounts.json")}, &why);
  ASSERT_TRUE(sandbox_) << why;
  setenv("QUORVELLE_FLICKR_BASE_URL", sandbox_->base().toString().toUtf8().constData(), 1);
  plugin_.path = "/nonexistent/picture.jpg";
  plugin_.size = std::make_pair(640.0, 480.0);
  makeController();
}

void SessionTest::TearDown() {
  if (controller_) {
    if (window() && window()->isVisible()) controller_->cancel(nullptr);
    controller_.reset();
  }
  sandbox_.reset();
  setenv("QUORVELLE_FLICKR_BASE_URL", "http://127.0.0.1:9", 1);
}

void SessionTest::makeController() {
  controller_.reset();
  controller_ = ui_test::makeController();
  ASSERT_TRUE(controller_->hasWindowDescription());
  ASSERT_TRUE(controller_->context() && controller_->sharedCall());
  controller_->context()->setTransferOptions(flickr::test::quickOptions());
  controller_->setPluginController(&plugin_);
}

void SessionTest::runWindow(const std::function<void()>& script) {
  bool ran = false;
  quorvelle::appkit::postToMainQueue([&] {
    ran = true;
    script();
    if (window() && window()->isVisible()) controller_->cancel(nullptr);
  });
  controller_->showWindow();
  EXPECT_TRUE(ran) << "showWindow returned before its modal loop ran";
}

void SessionTest::showBare() {
  window()->show();
  ASSERT_TRUE(flickr::test::waitUntil([&] { return window()->isVisible(); }, 5000));
}

QWidget* SessionTest::alertTitled(const char* titleKey) {
  QWidget* attached = sheet();
  return alertTitle(attached) == controller_->localized(titleKey) ? attached : nullptr;
}

bool SessionTest::waitForAlert(const char* titleKey, int timeoutMs) {
  return flickr::test::waitUntil([&] { return alertTitled(titleKey) != nullptr; }, timeoutMs);
}

bool SessionTest::waitForChainEnd(int timeoutMs) {
  return flickr::test::waitUntil(
      [&] { return controller_->uploadStatus().has_value() && !controller_->sharedCall()->isRunning(); },
      timeoutMs);
}

bool SessionTest::progressVisible() const {
  auto* progress = controller_->progressController();
  return progress && progress->isWindowVisible();
}

QString SessionTest::progressText() const {
  auto* progress = controller_->progressController();
  if (!progress || !progress->progressWindow()) return {};
  auto* status = progress->progressWindow()->findChild<QLabel*>(QStringLiteral("_statusField"));
  return status ? status->text() : QString();
}

QString SessionTest::signedInUser() const {
  const auto& token = controller_->token();
  return token ? flickr::stringForKeyPath(*token, u"auth.user._username") : QString();
}

bool SessionTest::contextHoldsToken(const char* token) const {
  return controller_->context()->token() == QString::fromLatin1(token);
}

bool SessionTest::signedInTokenIs(const char* token) const {
  const auto& held = controller_->token();
  return held && flickr::stringForKeyPath(*held, u"auth.token.$") == QString::fromLatin1(token);
}

void SessionTest::fault(const QByteArray& json) {
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults"), json).isNull())
      << "the sandbox refused a fault rule";  // rules may carry a token: not printed
}

void SessionTest::clearFaults() {
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear")).isNull());
}

}  // namespace session_test
