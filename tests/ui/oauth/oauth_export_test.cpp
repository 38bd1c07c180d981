// A whole export with OAuth: the account signed in through the window's OAuth chain, a new
// photoset asked for, then the real host converting, the upload and the set's creation all
// signed with the account's token and secret, and the photo's page opened at the end.
#include <gtest/gtest.h>
// glib's headers (behind vips) name a member "signals", which Qt's keyword macro rewrites.
#include <vips/vips8>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QUrlQuery>

#include <cstdlib>
#include <memory>

#include "conversion_test_support.h"
#include "easel_child.h"
#include "export_fixture.h"
#include "flickr_test_support.h"
#include "oauth_fixture.h"
#include "quorvelle/appkit/modal.h"
#include "quorvelle/flickr/response.h"
#include "sandbox_session.h"
#include "test_support.h"

namespace {

using namespace export_test;
using oauth_test::answerAuthorizationPage;
using oauth_test::fetch;
using quorvelle::flickr::stringForKeyPath;
namespace ft = quorvelle::flickr::test;
namespace flickr = quorvelle::flickr;

QString fromPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

using ui_test::recordedOpenings;

class OAuthExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(VIPS_INIT("oauth-export-test"), 0);
    conversion_test::qtApplication();
    document_ = new QString(fromPath(quorvelle::test::makeTempDir("docs") / "Quay.png"));
    vips::VImage::xyz(640, 480)[0]
        .bandjoin(vips::VImage::xyz(640, 480)[1])
        .bandjoin(vips::VImage::black(640, 480) + 90)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .write_to_file(document_->toUtf8().constData());
    easel_ = new conversion_test::EaselChild({*document_});
  }
  static void TearDownTestSuite() {
    delete easel_;
    delete document_;
  }

  void SetUp() override {
    ASSERT_TRUE(easel_->ready()) << easel_->log().toStdString();
    conversion_test::setEnv("QUORVELLE_OSASCRIPT", conversion_test::realRunner());
    std::string why;
    sandbox_ = ft::Sandbox::start({}, &why);
    ASSERT_TRUE(sandbox_) << why;
    setenv("QUORVELLE_FLICKR_BASE_URL", sandbox_->base().toString().toUtf8().constData(), 1);
    setenv("QUORVELLE_FLICKR_AUTH", "oauth", 1);
    unsetenv("QUORVELLE_FLICKR_API_KEY");
    unsetenv("QUORVELLE_FLICKR_API_SECRET");
    plugin_.path = document_->toStdString();
    plugin_.size = {{640.0, 480.0}};
    controller_ = ui_test::makeController();
    ASSERT_TRUE(controller_->hasWindowDescription());
    controller_->setPluginController(&plugin_);
    controller_->context()->setTransferOptions(ft::quickOptions());
  }
  void TearDown() override {
    controller_.reset();
    conversion_test::setEnv("QUORVELLE_OSASCRIPT", QString());
    setenv("QUORVELLE_FLICKR_BASE_URL", "http://127.0.0.1:9", 1);
    unsetenv("QUORVELLE_FLICKR_AUTH");
  }

  static QString* document_;
  static conversion_test::EaselChild* easel_;
  std::unique_ptr<ft::Sandbox> sandbox_;
  conversion_test::FixedController plugin_;
  std::unique_ptr<Controller> controller_;
};

QString* OAuthExport::document_ = nullptr;
conversion_test::EaselChild* OAuthExport::easel_ = nullptr;

TEST_F(OAuthExport, SignedInWithOAuthThePhotoArrivesInANewPhotoset) {
  QWidget* window = controller_->uploadWindow();
  window->show();
  controller_->performLoginToFlickr(nullptr);
  ASSERT_NE(alertSheet(*controller_), nullptr);
  ASSERT_TRUE(ui_test::pressButton(alertSheet(*controller_), "defaultButton"));
  ASSERT_TRUE(ft::waitUntil([] { return recordedOpenings().size() == 1; }, 15000));
  const oauth_test::Page approved =
      answerAuthorizationPage(QUrl(recordedOpenings().first()), QStringLiteral("demo"));
  ASSERT_EQ(approved.status, 302) << approved.body.toStdString();
  ASSERT_EQ(fetch(approved.location).status, 200);
  ASSERT_TRUE(ft::waitUntil(
      [&] {
        return controller_->uploadStatus().has_value() && !controller_->sharedCall()->isRunning();
      },
      30000))
      << "the OAuth sign-in did not reach the upload status";
  EXPECT_EQ(controller_->fileLimitSizeToUpload(), 30720);  // read with an OAuth-signed call
  const QString token = controller_->context()->token();
  const QString secret = controller_->context()->tokenSecret();
  ASSERT_FALSE(token.isEmpty());
  ASSERT_FALSE(secret.isEmpty());

  // A new set for the photo.
  controller_->addNewPhotoset(nullptr);
  QWidget* newSet = ui_test::attachedSheet(window);
  ASSERT_NE(newSet, nullptr);
  newSet->findChild<QLineEdit*>(QStringLiteral("_newPhotosetTitleField"))
      ->setText(QStringLiteral("Quays"));
  ASSERT_TRUE(ui_test::pressButton(newSet, "_addPhotosetOKButton"));
  fillForm(*controller_, {.title = QStringLiteral("Quay at dusk — ☀"),
                          .tags = QStringLiteral("quay \"old harbour\"")});
  window->show();

  bool pressed = false;
  QString alertTitle;
  Driver driver([&] {
    if (!pressed) {
      QWidget* alert = alertSheet(*controller_);
      if (!alert) return false;
      alertTitle = alertMessage(alert);
      pressed = ui_test::pressButton(alert, "defaultButton");
      return false;
    }
    return !window->isVisible();
  });
  auto* upload = control<QAbstractButton>(*controller_, "exportButton");
  ASSERT_NE(upload, nullptr);
  upload->click();
  ASSERT_TRUE(ft::waitUntil([&] { return driver.done(); }, 180000))
      << "status: " << statusText(*controller_).toStdString() << "\n"
      << easel_->log().toStdString();
  EXPECT_EQ(alertTitle, controller_->localized("UploadComplete_title"));
  EXPECT_EQ(leftoverCopies(), QStringList());
  EXPECT_EQ(quorvelle::appkit::Modal::depth(), 0);

  // What the service holds, read as the account with its own OAuth token.
  ASSERT_TRUE(controller_->lastUploadedPhotoID().has_value());
  const QString id = *controller_->lastUploadedPhotoID();
  flickr::Context account(ft::kApiKey, ft::kSecret, flickr::Endpoints::fromBase(sandbox_->base()),
                          flickr::AuthFlow::OAuth);
  account.setToken(token, secret);
  const ft::CallEnd info = ft::runCall(account, QStringLiteral("flickr.photos.getInfo"),
                                       {QStringLiteral("photo_id"), id});
  ASSERT_TRUE(info.finished) << info.code << " " << info.detail.toStdString();
  EXPECT_EQ(stringForKeyPath(info.response.dictionary, u"photo.title.$"),
            QStringLiteral("Quay at dusk — ☀"));
  EXPECT_EQ(stringForKeyPath(info.response.dictionary, u"photo.owner._nsid"),
            QStringLiteral("10000001@N00"));
  const ft::CallEnd sets = ft::runCall(account, QStringLiteral("flickr.photosets.getList"),
                                       {QStringLiteral("user_id"), QStringLiteral("10000001@N00")});
  ASSERT_TRUE(sets.finished) << sets.code;
  EXPECT_EQ(stringForKeyPath(sets.response.dictionary, u"photosets.photoset.title.$"),
            QStringLiteral("Quays"));
  EXPECT_EQ(stringForKeyPath(sets.response.dictionary, u"photosets.photoset._primary"), id);

  // The completion's default button opened the photo's page, under the account's nsid.
  ASSERT_TRUE(controller_->lastUploadedPhotoURL().has_value());
  const QString page = controller_->lastUploadedPhotoURL()->toString();
  EXPECT_EQ(page,
            sandbox_->base().toString() + QStringLiteral("/photos/10000001@N00/") + id + u'/');
  EXPECT_TRUE(recordedOpenings().contains(page)) << recordedOpenings().join(u'\n').toStdString();
}

}  // namespace
