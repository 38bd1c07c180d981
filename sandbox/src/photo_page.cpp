#include "photo_page.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "answer.h"
#include "html.h"
#include "methods.h"

namespace sandbox {

namespace {
// The owner part of the address may be the account's id or its user name.
std::optional<Photo> lookup(Service& svc, const std::string& owner, const std::string& id,
                            std::optional<User>& user) {
  const auto photo = svc.repo.findPhoto(parseId(id).value_or(0));
  if (!photo) return std::nullopt;
  user = svc.repo.findUserByNsid(photo->owner);
  if (!user || (owner != user->nsid && owner != user->username)) return std::nullopt;
  // Private photos are only for their owner, whom these pages cannot tell apart.
  if (!photo->isPublic) return std::nullopt;
  return photo;
}

void notFound(httplib::Response& res) {
  res.status = 404;
  res.set_content(htmlPage("Photo not found", "<h1 id=\"error\">Photo not found</h1>"), kHtmlType);
}

const char* mimeType(const std::string& format) {
  if (format == "jpg") return "image/jpeg";
  if (format == "png") return "image/png";
  if (format == "gif") return "image/gif";
  if (format == "tiff") return "image/tiff";
  if (format == "bmp") return "image/bmp";
  if (format == "webp") return "image/webp";
  return "application/octet-stream";
}
}  // namespace

void registerPhotoPages(httplib::Server& server, Service& svc) {
  server.Get(R"(/photos/([^/]+)/([0-9]+)/?)", [&svc](const httplib::Request& req, httplib::Response& res) {
    std::optional<User> user;
    const auto photo = lookup(svc, req.matches[1], req.matches[2], user);
    if (!photo) return notFound(res);
    const std::string& tags = photo->tags;
    const std::string base = "/photos/" + user->nsid + "/" + std::to_string(photo->id);
    const std::string body =
        "<h1 id=\"title\">" + xmlEscape(photo->title) + "</h1>\n<p>by <span id=\"owner\">" +
        xmlEscape(user->username) + "</span></p>\n<img id=\"photo\" alt=\"" + xmlEscape(photo->title) +
        "\" src=\"" + base + "/original\" style=\"max-width:100%\">\n<p id=\"description\">" +
        xmlEscape(photo->description) + "</p>\n<p>Tags: <span id=\"tags\">" + xmlEscape(tags) +
        "</span></p>";
    res.set_content(htmlPage(photo->title.empty() ? "Photo" : photo->title, body), kHtmlType);
  });
  server.Get(R"(/photos/([^/]+)/([0-9]+)/original)", [&svc](const httplib::Request& req, httplib::Response& res) {
    std::optional<User> user;
    const auto photo = lookup(svc, req.matches[1], req.matches[2], user);
    if (!photo) return notFound(res);
    const auto path = svc.store / (std::to_string(photo->id) + "." + photo->format);
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    if (!*in) return notFound(res);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return notFound(res);
    res.set_content_provider(static_cast<size_t>(size), mimeType(photo->format),
                             [in](size_t offset, size_t length, httplib::DataSink& sink) {
                               char buf[64 * 1024];
                               in->seekg(static_cast<std::streamoff>(offset));
                               in->read(buf, static_cast<std::streamsize>(std::min(length, sizeof buf)));
                               const auto n = in->gcount();
                               if (n <= 0) return false;
                               sink.write(buf, static_cast<size_t>(n));
                               return true;
                             });
  });
}

}  // namespace sandbox
