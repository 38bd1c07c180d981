// The client against a real flickr-sandbox on a free loopback port: the system's call
// chains end to end, every kind of failure, retries, cancels and uploads.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "flickr_test_support.h"
#include "quorvelle/flickr/arguments.h"
#include "quorvelle/flickr/error_codes.h"
#include "sandbox_session.h"
#include "test_support.h"

using namespace quorvelle::flickr;
using namespace quorvelle::flickr::test;

namespace {

class FlickrSandbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    const auto store = quorvelle::test::makeTempDir("store");
    std::string why;
    sandbox_ = Sandbox::start({QStringLiteral("--store"), QString::fromStdString(store.string())}, &why).release();
    if (!sandbox_) {
      startError_ = why;
      return;
    }
    Context context(kApiKey, kSecret, Endpoints::fromBase(sandbox_->base()));
    context.setTransferOptions(quickOptions());
    demo_ = signIn(context, QStringLiteral("demo"), QStringLiteral("demo"));
    pro_ = signIn(context, QStringLiteral("pro"), QStringLiteral("pro"));
  }
  static void TearDownTestSuite() {
    delete sandbox_;
    sandbox_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(sandbox_, nullptr) << startError_;
    ASSERT_FALSE(demo_.token.isEmpty());
    ASSERT_FALSE(pro_.token.isEmpty());
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
    context_ = std::make_unique<Context>(kApiKey, kSecret, Endpoints::fromBase(sandbox_->base()));
    context_->setTransferOptions(quickOptions());
    context_->setToken(demo_.token);
    context_->setUserId(demo_.nsid);
  }

  void addFault(const QByteArray& json) {
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults"), json).isNull()) << json.data();
  }
  static inline Sandbox* sandbox_ = nullptr;
  static inline std::string startError_;
  static inline Account demo_;
  static inline Account pro_;
  std::unique_ptr<Context> context_;
};

QString uploadAndWait(Uploader& uploader, UploadReports& reports, const QString& path,
                      const QVariantMap& info) {
  if (!uploader.start(path, info)) {
    ADD_FAILURE() << "upload did not start";
    return {};
  }
  if (!waitUntil([&] { return reports.ends() > 0; }, 120000)) {
    ADD_FAILURE() << "upload never ended";
    return {};
  }
  settle(50);
  EXPECT_EQ(reports.ends(), 1);
  return reports.completed.value(0);
}

void expectMonotonicEndingAtTotal(const UploadReports& reports) {
  ASSERT_FALSE(reports.progress.isEmpty());
  const quint32 total = reports.progress.first().second;
  quint32 last = 0;
  for (const auto& [sent, t] : reports.progress) {
    EXPECT_EQ(t, total);
    EXPECT_GE(sent, last);
    EXPECT_LE(sent, total);
    last = sent;
  }
  EXPECT_EQ(reports.progress.last().first, total);
}

}  // namespace

TEST_F(FlickrSandbox, SignInChainsYieldWhatTheWindowReads) {
  // The new authorisation itself ran in the suite's set-up; its answer gave these.
  EXPECT_EQ(demo_.username, u"demo");
  EXPECT_EQ(demo_.nsid, u"10000001@N00");
  EXPECT_EQ(pro_.username, u"pro");

  // Stored-token sign-in: checkToken carries its own token, and the context's (another
  // account's) must not be sent beside it.
  context_->setToken(pro_.token);
  context_->setUserId(QString());
  const CallEnd check = runCall(*context_, QStringLiteral("flickr.auth.checkToken"),
                                {QStringLiteral("auth_token"), demo_.token});
  ASSERT_TRUE(check.finished) << check.code << " " << check.detail.toStdString();
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"auth.token.$"), demo_.token);
  EXPECT_EQ(stringForKeyPath(check.response.dictionary, u"auth.user._username"), u"demo");
  EXPECT_EQ(context_->userId(), demo_.nsid) << "the account's nsid comes from the token answer";
  EXPECT_TRUE(check.response.document.contains("<rsp"));

  context_->setToken(demo_.token);
  const CallEnd sets = runCall(*context_, QStringLiteral("flickr.photosets.getList"),
                               {QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), demo_.nsid});
  ASSERT_TRUE(sets.finished) << sets.code << " " << sets.detail.toStdString();
  EXPECT_TRUE(valueForKeyPath(sets.response.dictionary, u"photosets").isValid());

  // No arguments at all: the context's token makes it act for the account.
  const CallEnd status = runCall(*context_, QStringLiteral("flickr.people.getUploadStatus"));
  ASSERT_TRUE(status.finished) << status.code << " " << status.detail.toStdString();
  EXPECT_EQ(stringForKeyPath(status.response.dictionary, u"user.filesize._maxkb"), u"30720");
  EXPECT_FALSE(stringForKeyPath(status.response.dictionary, u"user.bandwidth._remainingkb").isEmpty());
  EXPECT_EQ(stringForKeyPath(status.response.dictionary, u"user.sets._remaining").toInt() +
                stringForKeyPath(status.response.dictionary, u"user.sets._created").toInt(),
            3);

  // With no token in the context the same call is the service's to refuse.
  context_->setToken(QString());
  const CallEnd anonymous = runCall(*context_, QStringLiteral("flickr.people.getUploadStatus"));
  ASSERT_FALSE(anonymous.finished);
  EXPECT_GE(anonymous.code, 0);
}

TEST_F(FlickrSandbox, UploadThenPhotosetCallsKeepUnicodeIntact) {
  const QString title = QStringLiteral("Sunrise 🌅 東京タワー Cafe") + QChar(0x0301);
  const QString setTitle = QStringLiteral("旅行 ✈️ Ünïcödé");
  const QString path = makeFile(QStringLiteral("photo.jpg"), 300 * 1024);

  Uploader uploader(context_.get());
  UploadReports first(uploader);
  const QVariantMap info{{QStringLiteral("title"), title},
                         {QStringLiteral("description"), QStringLiteral("línea 1\nline 2 & <b>")},
                         {QStringLiteral("tags"), QStringLiteral("東京 emoji🌅 Quorvelle")},
                         {QStringLiteral("is_public"), QStringLiteral("0")},
                         {QStringLiteral("is_family"), QStringLiteral("1")},
                         {QStringLiteral("is_friend"), QStringLiteral("0")},
                         {QStringLiteral("safety_level"), QStringLiteral("2")},
                         {QStringLiteral("content_type"), QStringLiteral("1")},
                         {QStringLiteral("hidden"), QStringLiteral("2")}};
  const QString photoA = uploadAndWait(uploader, first, path, info);
  ASSERT_FALSE(photoA.isEmpty()) << (first.failures.isEmpty() ? "" : first.failures[0].detail.toStdString());
  expectMonotonicEndingAtTotal(first);
  EXPECT_GT(first.progress.last().second, 300u * 1024u);

  const CallEnd created = runCall(*context_, QStringLiteral("flickr.photosets.create"),
                                  {QStringLiteral("auth"), nullMarker(), QStringLiteral("title"), setTitle,
                                   QStringLiteral("primary_photo_id"), photoA,
                                   QStringLiteral("description"), QStringLiteral("désc 🌅")});
  ASSERT_TRUE(created.finished) << created.code << " " << created.detail.toStdString();
  const QString setId = stringForKeyPath(created.response.dictionary, u"photoset._id");
  ASSERT_FALSE(setId.isEmpty());

  UploadReports second(uploader);
  const QString photoB = uploadAndWait(uploader, second, path, {{QStringLiteral("title"), title}});
  ASSERT_FALSE(photoB.isEmpty());
  const CallEnd added = runCall(*context_, QStringLiteral("flickr.photosets.addPhoto"),
                                {QStringLiteral("auth"), nullMarker(), QStringLiteral("photoset_id"), setId,
                                 QStringLiteral("photo_id"), photoB});
  ASSERT_TRUE(added.finished) << added.code << " " << added.detail.toStdString();

  // The service stored exactly the text that was signed and sent.
  const CallEnd sets = runCall(*context_, QStringLiteral("flickr.photosets.getList"),
                               {QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), demo_.nsid});
  ASSERT_TRUE(sets.finished);
  const QVariant list = valueForKeyPath(sets.response.dictionary, u"photosets.photoset");
  const QVariantList records = list.typeId() == QMetaType::QVariantList ? list.toList() : QVariantList{list};
  bool found = false;
  for (const QVariant& record : records) {
    if (valueForKeyPath(record, u"_id").toString() != setId) continue;
    found = true;
    EXPECT_EQ(valueForKeyPath(record, u"title.$").toString(), setTitle);
    EXPECT_EQ(valueForKeyPath(record, u"_photos").toString(), u"2");
  }
  EXPECT_TRUE(found);

  // The photo page the window offers exists at the service (photo B is public).
  const auto page = context_->photoPageUrl(photoB);
  ASSERT_TRUE(page);
  QNetworkAccessManager network;
  QNetworkReply* reply = network.get(QNetworkRequest(*page));
  waitUntil([&] { return reply->isFinished(); });
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
      << page->toString().toStdString();
  delete reply;
}

TEST_F(FlickrSandbox, EveryFailureKindGivesOneReportWithItsCode) {
  struct Row {
    const char* name;
    QByteArray fault;
    const char* method;  // "upload" for the uploader
    int code;
  } rows[] = {
      {"service error", R"({"kind":"fail","method":"flickr.photosets.create","code":99,"message":"Insufficient permissions"})",
       "flickr.photosets.create", 99},
      {"invalid token on a read", R"({"kind":"fail","method":"flickr.people.getUploadStatus","code":98,"message":"Invalid auth token"})",
       "flickr.people.getUploadStatus", 98},
      {"unavailable beyond the retries", R"({"kind":"fail","method":"flickr.photosets.getList","code":105})",
       "flickr.photosets.getList", 105},
      {"HTTP 500", R"({"kind":"http","method":"flickr.photosets.addPhoto","status":500})",
       "flickr.photosets.addPhoto", errc::httpStatus},
      {"HTTP 500 beyond the retries", R"({"kind":"http","method":"flickr.auth.checkToken","status":500})",
       "flickr.auth.checkToken", errc::httpStatus},
      {"malformed XML", R"({"kind":"malformed_xml","method":"flickr.auth.checkToken"})",
       "flickr.auth.checkToken", errc::malformedAnswer},
      {"truncated XML", R"({"kind":"truncated_xml","method":"flickr.people.getUploadStatus"})",
       "flickr.people.getUploadStatus", errc::malformedAnswer},
      {"stalled answer", R"({"kind":"delay","method":"flickr.auth.getToken","ms":4000})",
       "flickr.auth.getToken", errc::timeout},
      {"upload refused by the service", R"({"kind":"fail","method":"upload","code":6,"message":"Filesize was too large"})",
       "upload", 6},
      {"upload answered HTTP 503", R"({"kind":"http","method":"upload","status":503})", "upload",
       errc::httpStatus},
      // The sandbox stops reading and answers 400 before it closes the connection; a
      // peer that only drops the connection gives errc::network instead.
      {"upload cut half way", R"({"kind":"cut_upload","after_bytes":200000})", "upload", errc::httpStatus},
      {"upload stalled by the service", R"({"kind":"delay","method":"upload","ms":4000})", "upload",
       errc::timeout},
      {"upload answer malformed", R"({"kind":"malformed_xml","method":"upload"})", "upload",
       errc::malformedAnswer},
  };
  const QString path = makeFile(QStringLiteral("failure.jpg"), 2 * 1024 * 1024);
  TransferOptions options = quickOptions();
  options.stallTimeout = std::chrono::milliseconds(800);
  options.answerTimeout = std::chrono::milliseconds(800);
  context_->setTransferOptions(options);

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
    addFault(row.fault);
    if (QByteArray(row.method) == "upload") {
      Uploader uploader(context_.get());
      UploadReports reports(uploader);
      ASSERT_TRUE(uploader.start(path, {{QStringLiteral("title"), QStringLiteral("x")}}));
      ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }, 60000));
      settle(300);
      ASSERT_EQ(reports.failures.size(), 1) << "completed: " << reports.completed.size();
      EXPECT_EQ(reports.ends(), 1);
      EXPECT_EQ(reports.failures[0].code, row.code) << reports.failures[0].detail.toStdString();
      EXPECT_FALSE(reports.failures[0].detail.contains(demo_.token));
      EXPECT_FALSE(reports.failures[0].detail.contains(u"127.0.0.1"));
      continue;
    }
    const QVariantList args =
        QByteArray(row.method) == "flickr.auth.checkToken" ? QVariantList{QStringLiteral("auth_token"), demo_.token}
        : QByteArray(row.method) == "flickr.auth.getToken" ? QVariantList{QStringLiteral("frob"), QStringLiteral("1-2-3")}
        : QByteArray(row.method) == "flickr.photosets.getList"
            ? QVariantList{QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), demo_.nsid}
            : QVariantList{QStringLiteral("auth"), nullMarker(), QStringLiteral("title"), QStringLiteral("t"),
                           QStringLiteral("primary_photo_id"), QStringLiteral("1"),
                           QStringLiteral("photoset_id"), QStringLiteral("1"), QStringLiteral("photo_id"), QStringLiteral("1")};
    const QVariantList usable = QByteArray(row.method) == "flickr.people.getUploadStatus" ? QVariantList{} : args;
    const CallEnd end = runCall(*context_, QString::fromUtf8(row.method), usable);
    EXPECT_FALSE(end.finished);
    EXPECT_EQ(end.code, row.code) << end.detail.toStdString();
    EXPECT_FALSE(end.detail.contains(demo_.token));
    EXPECT_FALSE(end.detail.contains(u"127.0.0.1"));
  }
}

TEST_F(FlickrSandbox, SlowButMovingAnswerIsNotAStall) {
  TransferOptions options = quickOptions();
  options.stallTimeout = std::chrono::milliseconds(1000);
  context_->setTransferOptions(options);
  // About 300 bytes at 16 bytes every 150 ms: far longer than the stall timeout in all.
  addFault(R"({"kind":"slow","method":"flickr.auth.checkToken","chunk":16,"ms":150})");
  const CallEnd end = runCall(*context_, QStringLiteral("flickr.auth.checkToken"),
                              {QStringLiteral("auth_token"), demo_.token});
  EXPECT_TRUE(end.finished) << end.code << " " << end.detail.toStdString();
}

TEST_F(FlickrSandbox, TransientFailuresAreRetriedForReadsOnly) {
  struct Row {
    const char* name;
    QByteArray fault;
    const char* method;
    bool succeeds;  // a retry after the one faulty answer would succeed
  } rows[] = {
      {"5xx on a read", R"({"kind":"http","method":"flickr.people.getUploadStatus","status":503,"times":2})",
       "flickr.people.getUploadStatus", true},
      {"105 on a read", R"({"kind":"fail","method":"flickr.auth.checkToken","code":105,"times":2})",
       "flickr.auth.checkToken", true},
      {"stall on a read", R"({"kind":"delay","method":"flickr.photosets.getList","ms":3000,"times":1})",
       "flickr.photosets.getList", true},
      {"5xx on create", R"({"kind":"http","method":"flickr.photosets.create","status":503,"times":1})",
       "flickr.photosets.create", false},
      {"105 on getToken", R"({"kind":"fail","method":"flickr.auth.getToken","code":105,"times":1})",
       "flickr.auth.getToken", false},
      {"5xx on addPhoto", R"({"kind":"http","method":"flickr.photosets.addPhoto","status":502,"times":1})",
       "flickr.photosets.addPhoto", false},
  };
  TransferOptions options = quickOptions();
  options.stallTimeout = std::chrono::milliseconds(800);
  context_->setTransferOptions(options);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
    addFault(row.fault);
    const QByteArray method(row.method);
    QVariantList args;
    if (method == "flickr.auth.checkToken") args = {QStringLiteral("auth_token"), demo_.token};
    if (method == "flickr.photosets.getList")
      args = {QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), demo_.nsid};
    if (method == "flickr.photosets.create")
      args = {QStringLiteral("auth"), nullMarker(), QStringLiteral("title"), QStringLiteral("t"),
              QStringLiteral("primary_photo_id"), QStringLiteral("999999")};
    if (method == "flickr.auth.getToken") args = {QStringLiteral("frob"), QStringLiteral("1-2-3")};
    if (method == "flickr.photosets.addPhoto")
      args = {QStringLiteral("auth"), nullMarker(), QStringLiteral("photoset_id"), QStringLiteral("1"),
              QStringLiteral("photo_id"), QStringLiteral("1")};
    const CallEnd end = runCall(*context_, QString::fromUtf8(row.method), args);
    if (row.succeeds) {
      EXPECT_TRUE(end.finished) << end.code << " " << end.detail.toStdString();
    } else {
      // The first answer is the one reported; a repeat would have met no fault.
      EXPECT_FALSE(end.finished);
      EXPECT_TRUE(end.code == errc::httpStatus || end.code == 105) << end.code;
    }
  }
}

TEST_F(FlickrSandbox, UploadIsNeverRepeated) {
  const QString path = makeFile(QStringLiteral("once.jpg"), 1024 * 1024);
  for (const QByteArray& fault :
       {QByteArray(R"({"kind":"cut_upload","after_bytes":100000,"times":1})"),
        QByteArray(R"({"kind":"http","method":"upload","status":503,"times":1})"),
        QByteArray(R"({"kind":"fail","method":"upload","code":105,"times":1})")}) {
    SCOPED_TRACE(fault.toStdString());
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
    addFault(fault);
    Uploader uploader(context_.get());
    UploadReports reports(uploader);
    uploadAndWait(uploader, reports, path, {});
    EXPECT_TRUE(reports.completed.isEmpty()) << "the upload was sent again";
    EXPECT_EQ(reports.failures.size(), 1);
  }
}

// A small photo goes into the connection's buffers whole before the service reads it; when
// the service then stops reading and closes, the whole body counts as sent. The failure must
// come at once, not after the wait for an answer, and the upload must not go out again (a
// second attempt would meet no fault and succeed).
TEST_F(FlickrSandbox, UploadCutAfterItsWholeBodyWasWrittenFailsAtOnceAndOnce) {
  const QString path = makeFile(QStringLiteral("small.jpg"), 200 * 1024);
  TransferOptions options = quickOptions();
  options.stallTimeout = std::chrono::milliseconds(30000);
  options.answerTimeout = std::chrono::milliseconds(60000);
  context_->setTransferOptions(options);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
    addFault(R"({"kind":"cut_upload","after_bytes":65536,"times":1})");
    Uploader uploader(context_.get());
    UploadReports reports(uploader);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(uploader.start(path, {{QStringLiteral("title"), QStringLiteral("cut")}}));
    ASSERT_TRUE(waitUntil([&] { return reports.ends() > 0; }, 70000));
    const qint64 elapsed = clock.elapsed();
    settle(500);
    EXPECT_LT(elapsed, 5000) << "the failure waited for an answer that could not come";
    EXPECT_EQ(reports.ends(), 1);
    EXPECT_TRUE(reports.completed.isEmpty()) << "the upload was sent again";
    ASSERT_EQ(reports.failures.size(), 1);
    EXPECT_NE(reports.failures[0].code, errc::cancelled);
    EXPECT_TRUE(reports.failures[0].code == errc::httpStatus ||
                reports.failures[0].code == errc::network)
        << reports.failures[0].code << " " << reports.failures[0].detail.toStdString();
    EXPECT_FALSE(uploader.isRunning());
  }
}

TEST_F(FlickrSandbox, CancelDuringACallReportsOnlyTheCancel) {
  addFault(R"({"kind":"delay","method":"flickr.photosets.getList","ms":3000})");
  Call call(context_.get());
  CallReports reports(call);
  call.setUserInfo(QStringLiteral("getPhotosetsList"));
  call.start(QStringLiteral("flickr.photosets.getList"),
             {QStringLiteral("auth"), nullMarker(), QStringLiteral("user_id"), demo_.nsid});
  settle(300);
  ASSERT_EQ(reports.count(), 0);
  call.cancel();
  ASSERT_EQ(reports.failures.size(), 1);
  EXPECT_EQ(reports.failures[0].code, errc::cancelled);
  EXPECT_EQ(call.userInfo(), QVariant(QStringLiteral("getPhotosetsList")));
  settle(3500);  // past the delayed answer
  EXPECT_EQ(reports.count(), 1);

  // The same call object goes on to work normally.
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
  call.start(QStringLiteral("flickr.people.getUploadStatus"));
  ASSERT_TRUE(waitUntil([&] { return reports.count() > 1; }));
  settle();
  EXPECT_EQ(reports.count(), 2);
  EXPECT_EQ(reports.finished.size(), 1);
}

TEST_F(FlickrSandbox, CancelDuringAnUploadReportsCancelledAndLeavesNothingRunning) {
  const QString path = makeFile(QStringLiteral("cancel.jpg"), 8 * 1024 * 1024);
  // The service reads slowly, so the upload is surely still in flight when cancelled.
  addFault(R"({"kind":"delay","method":"upload","ms":3000})");
  Uploader uploader(context_.get());
  UploadReports reports(uploader);
  ASSERT_TRUE(uploader.start(path, {{QStringLiteral("title"), QStringLiteral("stop me")}}, QStringLiteral("info")));
  settle(300);
  ASSERT_EQ(reports.ends(), 0);
  QVariant infoAtCancel;
  QObject::connect(&uploader, &Uploader::cancelled, [&](const QVariant& info) { infoAtCancel = info; });
  uploader.cancel();
  EXPECT_EQ(reports.cancelled, 1);
  EXPECT_EQ(infoAtCancel, QVariant(QStringLiteral("info")));
  EXPECT_FALSE(uploader.isRunning());
  settle(3500);
  EXPECT_EQ(reports.ends(), 1);
  EXPECT_TRUE(reports.failures.isEmpty());
  EXPECT_TRUE(reports.completed.isEmpty());
  uploader.cancel();
  EXPECT_EQ(reports.cancelled, 1) << "a cancel while idle reports nothing";

  // The uploader is ready for the next photo.
  ASSERT_FALSE(sandbox_->admin("POST", QStringLiteral("/admin/faults/clear"), "{}").isNull());
  UploadReports next(uploader);
  EXPECT_FALSE(uploadAndWait(uploader, next, path, {}).isEmpty());
}

TEST_F(FlickrSandbox, LargeUploadStreamsFromDiskWithFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer keeps freed memory in quarantine (hundreds of megabytes), so the
  // process's resident size no longer tells what the upload holds.
  GTEST_SKIP() << "resident memory is not measurable under the address sanitizer";
#endif
  constexpr qint64 kSize = 200ll * 1024 * 1024;
  const QString path = makeFile(QStringLiteral("large.jpg"), kSize);
  ASSERT_EQ(QFileInfo(path).size(), kSize);
  context_->setToken(pro_.token);  // the demo account's limit is below 200 MB

  Uploader uploader(context_.get());
  UploadReports reports(uploader);
  const qint64 before = residentBytes();
  qint64 peak = before;
  QObject::connect(&uploader, &Uploader::progress,
                   [&](quint32, quint32, const QVariant&) { peak = std::max(peak, residentBytes()); });
  const QString id = uploadAndWait(uploader, reports, path, {{QStringLiteral("title"), QStringLiteral("big")}});
  ASSERT_FALSE(id.isEmpty()) << (reports.failures.isEmpty() ? "" : reports.failures[0].detail.toStdString());
  expectMonotonicEndingAtTotal(reports);
  EXPECT_GT(reports.progress.last().second, quint32(kSize));
  // Loose on purpose: the file never sits in memory; the tight figure is the benchmark's.
  EXPECT_LT(peak - before, 64ll * 1024 * 1024) << "grew by " << (peak - before) / 1024 << " KiB";
}
