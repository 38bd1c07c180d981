// OAuth's pieces of the sign-in. The chain itself is Session.cpp's; here is what OAuth
// adds around it: the loopback listener that receives the browser's redirect with the
// verification code, the code-entry sheet used when nothing can listen, and the
// application key (the user's own, from the environment or the "Flickr Application Key"
// sheet) that OAuth signs with.
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

#include "RedirectListener.h"
#include "quorvelle/appkit/alert.h"
#include "quorvelle/appkit/controls.h"
#include "quorvelle/appkit/sheets.h"
#include "quorvelle/appkit/workspace.h"
#include "quorvelle/preferences/Defaults.h"
#include "quorvelle/ui/WindowController.h"

namespace com::Mirrowdale::Quorvelle {

namespace appkit = quorvelle::appkit;
namespace flickr = quorvelle::flickr;

namespace {

// As long as the service keeps a temporary token usable; a redirect after that would bring
// a code the exchange refuses anyway.
constexpr std::chrono::minutes kRedirectWait{10};

const QString kBeforeAuthorization = QStringLiteral("beforeAuthorization");

std::optional<std::pair<QString, QString>> environmentKey() {
  const QString key = qEnvironmentVariable("QUORVELLE_FLICKR_API_KEY").trimmed();
  const QString secret = qEnvironmentVariable("QUORVELLE_FLICKR_API_SECRET").trimmed();
  if (key.isEmpty() || secret.isEmpty()) return std::nullopt;
  return std::make_pair(key, secret);
}

// Flickr itself knows no built-in key of ours for OAuth; a service given by
// QUORVELLE_FLICKR_BASE_URL (flickr-sandbox) does.
bool talksToFlickrItself() {
  return qEnvironmentVariable("QUORVELLE_FLICKR_BASE_URL").trimmed().isEmpty();
}

}  // namespace

bool WindowController::usesOAuth() const {
  return _context && _context->authFlow() == flickr::AuthFlow::OAuth;
}

bool WindowController::isListeningForRedirect() const {
  return redirectListener_ && redirectListener_->isListening();
}

void WindowController::applyApplicationKey() {
  if (!_context) return;
  std::pair<QString, QString> key{QString::fromLatin1(kFlickrAPIKey),
                                  QString::fromLatin1(kFlickrSharedSecret)};
  if (usesOAuth()) {
    if (auto own = environmentKey())
      key = *own;
    else if (auto stored = Defaults::sharedInstance().applicationKey())
      key = *stored;
  }
  _context->setApplicationKey(key.first, key.second);
}

void WindowController::startOAuthAuthorization() {
  if (!_invoc || !_context) return;
  if (talksToFlickrItself() && !environmentKey() && !Defaults::sharedInstance().applicationKey()) {
    // The built-in key would only earn a refusal: ask for the user's own first.
    if (!beginApplicationKeySheet(kBeforeAuthorization)) cancel(nullptr);
    return;
  }
  verifier_.reset();
  confirmAlert_.clear();
  QString callback = QStringLiteral("oob");
  if (redirectListeningAllowed_) {
    redirectListener_->setAnswerPage(
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Quorvelle</title></head>"
            "<body><h1 id=\"result\">%1</h1><p>%2</p></body></html>\n")
            .arg(localized("RedirectPage_title").toHtmlEscaped(),
                 localized("RedirectPage_message").toHtmlEscaped())
            .toUtf8());
    if (const std::optional<QUrl> address = redirectListener_->listen(kRedirectWait))
      callback = address->toString(QUrl::FullyEncoded);
  } else {
    redirectListener_->close();
  }
  _invoc->setUserInfo(QStringLiteral("getFrob"));
  _invoc->requestToken(callback);
}

void WindowController::verifierDidArrive(const QString& requestToken, const QString& verifier) {
  // Only the code for the sign-in in progress; a late redirect of an earlier one is not it.
  if (!_frob || requestToken != *_frob || verifier.isEmpty()) return;
  verifier_ = verifier;
  // Ends as if the user pressed Done. An alert still waiting behind another sheet keeps
  // the code until the user does.
  if (confirmAlert_ && appkit::Sheets::isAttached(confirmAlert_))
    appkit::Sheets::end(confirmAlert_, appkit::AlertDefault);
}

void WindowController::setUpSignInSheets() {
  if (_verifierField)
    connect(_verifierField, &QLineEdit::textChanged, this, [this] { updateSignInSheetButtons(); });
  if (_apiKeyField)
    connect(_apiKeyField, &QLineEdit::textChanged, this, [this] { updateSignInSheetButtons(); });
  if (_apiSecretField)
    connect(_apiSecretField, &QLineEdit::textChanged, this, [this] { updateSignInSheetButtons(); });
}

void WindowController::updateSignInSheetButtons() {
  if (_verifierOKButton && _verifierField)
    _verifierOKButton->setEnabled(!_verifierField->text().trimmed().isEmpty());
  if (_applicationKeyOKButton && _apiKeyField && _apiSecretField) {
    // Either no key (back to the built-in one), or a key with a secret: typed, or the
    // stored one when the key stays the same.
    const QString key = _apiKeyField->text().trimmed();
    const auto stored = Defaults::sharedInstance().applicationKey();
    const bool hasSecret =
        !_apiSecretField->text().trimmed().isEmpty() || (stored && stored->first == key);
    _applicationKeyOKButton->setEnabled(key.isEmpty() || hasSecret);
  }
}

void WindowController::showVerifierSheet() {
  QWidget* uploadWindow = window();
  if (!uploadWindow || !_verifierWindow || !_verifierField) return;
  _verifierField->clear();
  updateSignInSheetButtons();
  appkit::Sheets::begin(_verifierWindow, uploadWindow,
                        [this](QWidget* sheet, int returnCode, const QVariant& context) {
                          verifierSheetDidEnd(sheet, returnCode, context);
                        });
  _verifierField->setFocus();
}

void WindowController::closeVerifierWindow(QObject* sender) {
  if (_verifierWindow) appkit::Sheets::end(_verifierWindow, appkit::tagOf(sender));
}

void WindowController::verifierSheetDidEnd(QWidget* sheet, int returnCode, const QVariant&) {
  if (sheet) sheet->hide();
  const QString code = _verifierField ? _verifierField->text().trimmed() : QString();
  if (_verifierField) _verifierField->clear();
  if (returnCode == 1 && !code.isEmpty()) verifier_ = code;
  // The sheet stands in for the confirmation alert: its ends lead where the alert's do.
  alertDidEnd(sheet, returnCode == 1 ? appkit::AlertDefault : appkit::AlertAlternate,
              QStringLiteral("AuthorizationConfirm"));
}

void WindowController::showApplicationKey(QObject*) {
  QWidget* uploadWindow = window();
  if (!uploadWindow) return;
  // A new key while a chain runs would sign its retries with another identity.
  if (isBusy()) return;
  if (appkit::Sheets::attachedSheet(uploadWindow)) return;
  beginApplicationKeySheet(QString());
}

bool WindowController::beginApplicationKeySheet(const QString& context) {
  QWidget* uploadWindow = window();
  if (!uploadWindow || !_applicationKeyWindow || !_apiKeyField || !_apiSecretField) return false;
  const auto stored = Defaults::sharedInstance().applicationKey();
  _apiKeyField->setText(stored ? stored->first : QString());
  // The secret is never put back on screen; left empty it stays as stored.
  _apiSecretField->clear();
  _apiSecretField->setPlaceholderText(stored ? localized("Unchanged") : QString());
  updateSignInSheetButtons();
  appkit::Sheets::begin(
      _applicationKeyWindow, uploadWindow,
      [this](QWidget* sheet, int returnCode, const QVariant& context) {
        applicationKeySheetDidEnd(sheet, returnCode, context);
      },
      context.isEmpty() ? QVariant() : QVariant(context));
  _apiKeyField->setFocus();
  return true;
}

void WindowController::closeApplicationKeyWindow(QObject* sender) {
  if (_applicationKeyWindow) appkit::Sheets::end(_applicationKeyWindow, appkit::tagOf(sender));
}

void WindowController::applicationKeySheetDidEnd(QWidget* sheet, int returnCode,
                                                 const QVariant& contextInfo) {
  if (sheet) sheet->hide();
  const bool beforeAuthorization = contextInfo.toString() == kBeforeAuthorization;
  const QString key = _apiKeyField ? _apiKeyField->text().trimmed() : QString();
  QString secret = _apiSecretField ? _apiSecretField->text().trimmed() : QString();
  if (_apiSecretField) _apiSecretField->clear();

  Defaults& defaults = Defaults::sharedInstance();
  const auto stored = defaults.applicationKey();
  bool changed = false;
  if (returnCode == 1) {
    if (secret.isEmpty() && stored && stored->first == key) secret = stored->second;
    if (key.isEmpty() || !secret.isEmpty()) {
      changed = !stored ? !key.isEmpty() : (stored->first != key || stored->second != secret);
      defaults.setApplicationKey(key, secret);
    }
  }
  const QString before = _context ? _context->apiKey() : QString();
  applyApplicationKey();

  if (beforeAuthorization) {
    // The sign-in was waiting for the key: without one there is nothing to sign in with.
    if (returnCode == 1 && (environmentKey() || defaults.applicationKey()))
      startOAuthAuthorization();
    else
      cancel(nullptr);
    return;
  }
  // An account's token belongs to the key it was issued to: signed in with another key,
  // the account must authorise this one.
  if (changed && usesOAuth() && _context && _context->apiKey() != before && _token) loginToFlickr();
}

}  // namespace com::Mirrowdale::Quorvelle
