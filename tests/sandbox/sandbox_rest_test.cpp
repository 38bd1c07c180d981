// The REST methods against a running service: answer shapes, error codes, arguments.
#include <gtest/gtest.h>

#include <regex>

#include "sandbox_process.h"

using namespace sandbox_test;

namespace {

class SandboxRest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sb_ = new SandboxProcess();
    ASSERT_TRUE(sb_->running());
    writeToken_ = new std::string(signIn(*sb_, "demo", "demo", "write"));
    readToken_ = new std::string(signIn(*sb_, "demo", "demo", "read"));
    proToken_ = new std::string(signIn(*sb_, "pro", "pro", "write"));
  }
  static void TearDownTestSuite() {
    delete sb_;
    delete writeToken_;
    delete readToken_;
    delete proToken_;
  }
  static SandboxProcess* sb_;
  static std::string* writeToken_;
  static std::string* readToken_;
  static std::string* proToken_;
};
SandboxProcess* SandboxRest::sb_ = nullptr;
std::string* SandboxRest::writeToken_ = nullptr;
std::string* SandboxRest::readToken_ = nullptr;
std::string* SandboxRest::proToken_ = nullptr;

std::string uploadPhoto(const SandboxProcess& sb, const std::string& token, const std::string& title) {
  const auto r = upload(sb, token, {{"title", title}}, pngBytes());
  return elementText(r.body, "photoid").value_or("");
}

}  // namespace

TEST_F(SandboxRest, StartsOnLoopbackWithStableFirstLine) {
  EXPECT_TRUE(std::regex_match(sb_->firstLine(), std::regex(R"(flickr-sandbox listening on http://127\.0\.0\.1:\d+)")));
  EXPECT_EQ(sb_->adminSecret().size(), 32u);
  ASSERT_FALSE(writeToken_->empty());
  ASSERT_FALSE(readToken_->empty());
}

TEST_F(SandboxRest, CommonErrorCodes) {
  struct Row {
    const char* name;
    Args args;
    bool signIt;
    int code;
    const char* message;
  };
  const std::string w = *writeToken_, r = *readToken_;
  const Row rows[] = {
      {"no api key", {{"method", "flickr.test.echo"}, {"api_key", ""}}, false, 100, "Invalid API Key (Key has invalid format)"},
      {"unknown api key", {{"method", "flickr.test.echo"}, {"api_key", "0123456789abcdef0123456789abcdef"}}, false, 100, "Invalid API Key (Key not found)"},
      {"unknown method", {{"method", "flickr.nothing.here"}}, false, 112, "Method \"flickr.nothing.here\" not found"},
      {"no method", {}, false, 112, "Method \"\" not found"},
      {"unsigned auth method", {{"method", "flickr.auth.getFrob"}}, false, 97, "Missing signature"},
      {"unsigned call with a token", {{"method", "flickr.photosets.getList"}, {"auth_token", w}}, false, 97, "Missing signature"},
      {"bad token", {{"method", "flickr.auth.checkToken"}, {"auth_token", "72157-nope"}}, true, 98, "Invalid auth token"},
      {"check without token", {{"method", "flickr.auth.checkToken"}}, true, 98, "Invalid auth token"},
      {"status without token", {{"method", "flickr.people.getUploadStatus"}}, true, 99,
       "Insufficient permissions. Method requires read privileges; none granted."},
      {"write with read token", {{"method", "flickr.photosets.create"}, {"auth_token", r}, {"title", "x"}, {"primary_photo_id", "1"}}, true, 99,
       "Insufficient permissions. Method requires write privileges; read granted."},
      {"unknown frob", {{"method", "flickr.auth.getToken"}, {"frob", "123-abc-456"}}, true, 108, "Invalid frob"},
      {"no frob", {{"method", "flickr.auth.getToken"}}, true, 108, "Invalid frob"},
      {"unknown format", {{"method", "flickr.test.echo"}, {"format", "xml"}}, false, 111, "Format \"xml\" not found"},
      {"unknown user's sets", {{"method", "flickr.photosets.getList"}, {"user_id", "999@N00"}}, false, 1, "User not found"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string body = rest(*sb_, row.args, row.signIt);
    EXPECT_EQ(errorCode(body), row.code) << body;
    EXPECT_EQ(attribute(body, "err", "msg"), row.message);
  }

  // A signature made with another secret, or over other values, is refused.
  Args args{{"method", "flickr.test.echo"}, {"api_key", kApiKey}, {"x", "1"}};
  args.emplace_back("api_sig", sign(args, "not-the-secret"));
  EXPECT_EQ(errorCode(rest(*sb_, args, false)), 96);
  Args tampered{{"method", "flickr.test.echo"}, {"api_key", kApiKey}, {"x", "1"}};
  tampered.emplace_back("api_sig", sign(tampered));
  tampered[2].second = "2";
  EXPECT_EQ(errorCode(rest(*sb_, tampered, false)), 96);
}

TEST_F(SandboxRest, AnswerLayoutAndFormats) {
  const std::string xml = rest(*sb_, {{"method", "flickr.auth.getFrob"}});
  EXPECT_TRUE(std::regex_match(xml, std::regex("<\\?xml version=\"1.0\" encoding=\"utf-8\" \\?>\n"
                                               "<rsp stat=\"ok\">\n<frob>[0-9a-f-]+</frob>\n</rsp>\n")))
      << xml;

  const std::string json = rest(*sb_, {{"method", "flickr.auth.getFrob"}, {"format", "json"}, {"nojsoncallback", "1"}});
  EXPECT_TRUE(std::regex_match(json, std::regex(R"(\{"frob":\{"_content":"[0-9a-f-]+"\},"stat":"ok"\})"))) << json;
  const std::string wrapped = rest(*sb_, {{"method", "flickr.auth.checkToken"}, {"format", "json"}});
  EXPECT_EQ(wrapped, R"(jsonFlickrApi({"stat":"fail","code":98,"message":"Invalid auth token"}))");

  const std::string check = rest(*sb_, {{"method", "flickr.auth.checkToken"}, {"auth_token", *writeToken_}});
  EXPECT_EQ(check,
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"ok\">\n<auth>\n"
            "\t<token>" + *writeToken_ + "</token>\n\t<perms>write</perms>\n"
            "\t<user nsid=\"10000001@N00\" username=\"demo\" fullname=\"Demo User\" />\n</auth>\n</rsp>\n");
}

TEST_F(SandboxRest, ArgumentsFromQueryBodyAndMultipart) {
  // The same signed call, its arguments split between the query string and the body.
  Args all{{"method", "flickr.test.echo"}, {"api_key", kApiKey}, {"where", "body"}, {"title", "\xE6\x97\xA5\xE6\x9C\xAC"}};
  all.emplace_back("api_sig", sign(all));
  auto c = sb_->client();
  const Args query(all.begin(), all.begin() + 2), body(all.begin() + 2, all.end());
  auto r = c.Post(("/services/rest/?" + encodeQuery(query)).c_str(), encodeQuery(body), "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(errorCode(r->body), 0) << r->body;
  EXPECT_EQ(elementText(r->body, "where"), "body");
  EXPECT_EQ(elementText(r->body, "title"), "\xE6\x97\xA5\xE6\x9C\xAC");

  httplib::MultipartFormDataItems items;
  for (const auto& [k, v] : body) items.push_back({k, v, "", ""});
  r = c.Post(("/services/rest/?" + encodeQuery(query)).c_str(), items);
  ASSERT_TRUE(r);
  EXPECT_EQ(errorCode(r->body), 0) << r->body;
  EXPECT_EQ(elementText(r->body, "where"), "body");

  // Unknown arguments (and an empty "auth") are signed but otherwise ignored.
  const std::string list = rest(*sb_, {{"method", "flickr.photosets.getList"}, {"auth", ""}, {"unknown_thing", "1"},
                                       {"auth_token", *proToken_}}, true, true);
  EXPECT_EQ(errorCode(list), 0) << list;
}

TEST_F(SandboxRest, PhotosetsFromNoneToManyAndTheirErrors) {
  SandboxProcess sb;  // a fresh account state
  const std::string token = signIn(sb);
  ASSERT_FALSE(token.empty());
  auto call = [&](Args a) {
    a.emplace_back("auth_token", token);
    return rest(sb, std::move(a));
  };
  auto list = call({{"method", "flickr.photosets.getList"}});
  EXPECT_NE(list.find("<photosets page=\"1\" pages=\"1\" perpage=\"0\" total=\"0\" cancreate=\"1\" />"), std::string::npos) << list;

  const std::string photo = uploadPhoto(sb, token, "first");
  ASSERT_FALSE(photo.empty());
  const auto created = call({{"method", "flickr.photosets.create"}, {"title", "Trips & \xC3\xA9t\xC3\xA9"}, {"primary_photo_id", photo}});
  ASSERT_EQ(errorCode(created), 0) << created;
  const std::string setId = attribute(created, "photoset", "id").value_or("");
  EXPECT_NE(attribute(created, "photoset", "url").value_or("").find("/sets/" + setId), std::string::npos);

  list = call({{"method", "flickr.photosets.getList"}});
  EXPECT_EQ(countElements(list, "photoset"), 1);
  EXPECT_EQ(attribute(list, "photoset", "id"), setId);
  EXPECT_EQ(attribute(list, "photoset", "primary"), photo);
  EXPECT_EQ(elementText(list, "title"), "Trips & \xC3\xA9t\xC3\xA9");
  const auto status = call({{"method", "flickr.people.getUploadStatus"}});
  EXPECT_EQ(attribute(status, "sets", "created"), "1");
  EXPECT_EQ(attribute(status, "sets", "remaining"), "2");

  // The primary photo is in the new set; adding it again is "already in set".
  auto photos = call({{"method", "flickr.photosets.getPhotos"}, {"photoset_id", setId}});
  EXPECT_EQ(attribute(photos, "photo", "id"), photo);
  EXPECT_EQ(attribute(photos, "photo", "isprimary"), "1");
  const std::string second = uploadPhoto(sb, token, "second");

  struct Row {
    const char* name;
    Args args;
    int code;
    const char* message;
  };
  const Row rows[] = {
      {"add the primary again", {{"method", "flickr.photosets.addPhoto"}, {"photoset_id", setId}, {"photo_id", photo}}, 3, "Photo already in set"},
      {"add to unknown set", {{"method", "flickr.photosets.addPhoto"}, {"photoset_id", "42"}, {"photo_id", second}}, 1, "Photoset not found"},
      {"add unknown photo", {{"method", "flickr.photosets.addPhoto"}, {"photoset_id", setId}, {"photo_id", "77"}}, 2, "Photo not found"},
      {"create without title", {{"method", "flickr.photosets.create"}, {"primary_photo_id", photo}}, 1, "No title specified"},
      {"create without primary", {{"method", "flickr.photosets.create"}, {"title", "t"}}, 2, "Photo not found"},
      {"photos of unknown set", {{"method", "flickr.photosets.getPhotos"}, {"photoset_id", "x'; DROP TABLE photosets; --"}}, 1, "Photoset not found"},
      {"info of unknown photo", {{"method", "flickr.photos.getInfo"}, {"photo_id", "12"}}, 1, "Photo not found"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto body = call(row.args);
    EXPECT_EQ(errorCode(body), row.code) << body;
    EXPECT_EQ(attribute(body, "err", "msg"), row.message);
  }

  EXPECT_EQ(errorCode(call({{"method", "flickr.photosets.addPhoto"}, {"photoset_id", setId}, {"photo_id", second}})), 0);
  photos = call({{"method", "flickr.photosets.getPhotos"}, {"photoset_id", setId}});
  EXPECT_EQ(countElements(photos, "photo"), 2);

  // A free account with three sets: two more fit, the fourth is refused.
  EXPECT_EQ(errorCode(call({{"method", "flickr.photosets.create"}, {"title", "B"}, {"primary_photo_id", second}, {"description", "d"}})), 0);
  EXPECT_EQ(errorCode(call({{"method", "flickr.photosets.create"}, {"title", "C"}, {"primary_photo_id", second}})), 0);
  const auto over = call({{"method", "flickr.photosets.create"}, {"title", "D"}, {"primary_photo_id", second}});
  EXPECT_EQ(errorCode(over), 3);
  EXPECT_EQ(attribute(over, "err", "msg"), "Can't create any more sets");
  list = call({{"method", "flickr.photosets.getList"}});
  EXPECT_EQ(countElements(list, "photoset"), 3);
  EXPECT_EQ(attribute(list, "photosets", "cancreate"), "0");
  EXPECT_EQ(attribute(call({{"method", "flickr.people.getUploadStatus"}}), "sets", "remaining"), "0");

  // Someone else's photo cannot be used.
  const std::string proToken = signIn(sb, "pro", "pro");
  const std::string proPhoto = uploadPhoto(sb, proToken, "theirs");
  EXPECT_EQ(errorCode(call({{"method", "flickr.photosets.addPhoto"}, {"photoset_id", setId}, {"photo_id", proPhoto}})), 2);
}

TEST_F(SandboxRest, UploadStatusFieldsForFreeAndPro) {
  const auto free = rest(*sb_, {{"method", "flickr.people.getUploadStatus"}, {"auth_token", *readToken_}});
  ASSERT_EQ(errorCode(free), 0) << free;
  EXPECT_EQ(attribute(free, "user", "id"), kDemoNsid);
  EXPECT_EQ(attribute(free, "user", "ispro"), "0");
  EXPECT_EQ(elementText(free, "username"), "demo");
  for (const char* a : {"maxbytes", "maxkb", "usedbytes", "usedkb", "remainingbytes", "remainingkb"})
    EXPECT_TRUE(attribute(free, "bandwidth", a).has_value()) << a;
  EXPECT_EQ(attribute(free, "bandwidth", "maxkb"), "307200");
  EXPECT_EQ(attribute(free, "filesize", "maxbytes"), "31457280");
  EXPECT_EQ(attribute(free, "filesize", "maxkb"), "30720");
  EXPECT_TRUE(attribute(free, "videos", "uploaded").has_value());
  EXPECT_EQ(attribute(free, "videos", "remaining"), "2");

  const auto pro = rest(*sb_, {{"method", "flickr.people.getUploadStatus"}, {"auth_token", *proToken_}});
  EXPECT_EQ(attribute(pro, "user", "ispro"), "1");
  EXPECT_EQ(attribute(pro, "bandwidth", "remainingkb"), "-1");
  EXPECT_EQ(attribute(pro, "sets", "remaining"), "lots");
  EXPECT_EQ(attribute(pro, "videos", "remaining"), "lots");

  const auto login = rest(*sb_, {{"method", "flickr.test.login"}, {"auth_token", *readToken_}});
  EXPECT_EQ(attribute(login, "user", "id"), kDemoNsid);
  EXPECT_EQ(elementText(login, "username"), "demo");
}
