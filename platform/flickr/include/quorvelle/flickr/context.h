// The application's identity at the service (API key and shared secret), the signed-in
// account (token and user id), and the addresses built from them.
#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "quorvelle/flickr/endpoints.h"
#include "quorvelle/flickr/export.h"
#include "quorvelle/flickr/signer.h"
#include "quorvelle/flickr/transfer_options.h"

namespace quorvelle::flickr {

// Calls and uploaders keep a pointer to their context: it must outlive them. Use it from
// the thread they live on.
class QUORVELLE_FLICKR_EXPORT Context {
 public:
  Context(QString apiKey, QString sharedSecret, Endpoints endpoints = Endpoints::fromEnvironment());
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const QString& apiKey() const { return apiKey_; }

  // The account's token; calls that carry none of their own act for this account. The
  // empty text means none.
  void setToken(const QString& token) { token_ = token; }
  const QString& token() const { return token_; }

  // The account's user id (nsid), used for photo page addresses. A Call records it from
  // every successful flickr.auth.checkToken / flickr.auth.getToken answer
  // ("auth.user._nsid"); setting it here overrides that.
  void setUserId(const QString& nsid) { userId_ = nsid; }
  const QString& userId() const { return userId_; }

  const Endpoints& endpoints() const { return endpoints_; }
  void setEndpoints(const Endpoints& endpoints) { endpoints_ = endpoints; }

  const TransferOptions& transferOptions() const { return options_; }
  void setTransferOptions(const TransferOptions& options) { options_ = options; }

  const RequestSigner& signer() const { return *signer_; }
  void setSigner(std::unique_ptr<RequestSigner> signer);

  // The page where the user grants this application access:
  // <auth>?api_key=…&perms=…&frob=…[&fresh=1]&api_sig=…, all signed. fresh asks the
  // service to make the user sign in again instead of reusing the browser's session.
  // None for an empty frob or a permission other than read, write or delete.
  std::optional<QUrl> loginUrl(const QString& frob, const QString& permission, bool fresh) const;

  // <photoPages><nsid>/<photo id>/ for the account's user id. None when the user id or
  // the photo id is missing or holds anything but letters, digits, '@', '_' and '-'.
  std::optional<QUrl> photoPageUrl(const QString& photoId) const;
  std::optional<QUrl> photoPageUrl(const QString& nsid, const QString& photoId) const;

 private:
  QString apiKey_;
  QString secret_;
  QString token_;
  QString userId_;
  Endpoints endpoints_;
  TransferOptions options_;
  std::unique_ptr<RequestSigner> signer_;
};

}  // namespace quorvelle::flickr
