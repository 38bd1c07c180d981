#include <charconv>

#include "errors.h"
#include "methods.h"

namespace sandbox {

std::optional<int64_t> parseId(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  int64_t v = 0;
  const auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || p != text->data() + text->size() || v <= 0) return std::nullopt;
  return v;
}

namespace {
Answer userNotFound() { return Answer::failure(1, "User not found"); }
Answer photosetNotFound() { return Answer::failure(1, "Photoset not found"); }
Answer photoNotFound() { return Answer::failure(2, "Photo not found"); }

bool ownedBy(const Caller& caller, const std::string& nsid) {
  return caller.user && caller.user->nsid == nsid;
}

Element photosetElement(const Photoset& s, const std::string& primarySecret) {
  Element e("photoset");
  e.attr("id", std::to_string(s.id))
      .attr("primary", std::to_string(s.primaryPhoto))
      .attr("secret", primarySecret)
      .attr("server", "1")
      .attr("farm", "1")
      .attr("photos", std::to_string(s.photoCount))
      .attr("videos", "0")
      .attr("count_views", "0")
      .attr("count_comments", "0")
      .attr("can_comment", "1")
      .attr("date_create", std::to_string(s.createdAt))
      .attr("date_update", std::to_string(s.createdAt));
  e.add(Element("title").setText(s.title));
  e.add(Element("description").setText(s.description));
  return e;
}
}  // namespace

Answer photosetsGetList(MethodCall& c) {
  std::optional<User> owner;
  if (const auto userId = nonEmptyParam(c.params, "user_id"))
    owner = c.svc.repo.findUserByNsid(*userId);
  else
    owner = c.caller.user;
  if (!owner) return userNotFound();

  auto guard = c.svc.repo.guard();
  const auto sets = c.svc.repo.photosets(owner->nsid);
  Element list("photosets");
  const bool mine = ownedBy(c.caller, owner->nsid);
  const int64_t created = static_cast<int64_t>(sets.size());
  const bool canCreate = mine && (owner->setsMax == kUnlimited || created < owner->setsMax);
  const std::string total = std::to_string(sets.size());
  list.attr("page", "1").attr("pages", "1").attr("perpage", total).attr("total", total);
  list.attr("cancreate", canCreate ? "1" : "0");
  list.listOf("photoset");
  for (const auto& s : sets) {
    const auto primary = s.primaryPhoto ? c.svc.repo.findPhoto(s.primaryPhoto) : std::nullopt;
    list.add(photosetElement(s, primary ? primary->secret : std::string()));
  }
  return Answer::success({std::move(list)});
}

Answer photosetsCreate(MethodCall& c) {
  const auto title = nonEmptyParam(c.params, "title");
  if (!title) return Answer::failure(1, "No title specified");
  const auto description = findParam(c.params, "description").value_or(std::string());
  const auto primaryId = parseId(findParam(c.params, "primary_photo_id"));
  const User& user = *c.caller.user;

  // The limit check and the insert are one step, so two racing creates cannot pass it.
  auto guard = c.svc.repo.guard();
  const auto primary = primaryId ? c.svc.repo.findPhoto(*primaryId) : std::nullopt;
  if (!primary || primary->owner != user.nsid) return photoNotFound();
  if (user.setsMax != kUnlimited && c.svc.repo.photosetCount(user.nsid) >= user.setsMax)
    return Answer::failure(3, "Can't create any more sets");
  const int64_t id = c.svc.repo.createPhotoset(user.nsid, *title, description, primary->id, nowSeconds());
  Element set("photoset");
  set.attr("id", std::to_string(id))
      .attr("url", c.svc.baseUrl + "/photos/" + user.nsid + "/sets/" + std::to_string(id) + "/");
  return Answer::success({std::move(set)});
}

Answer photosetsAddPhoto(MethodCall& c) {
  const auto setId = parseId(findParam(c.params, "photoset_id"));
  const auto photoId = parseId(findParam(c.params, "photo_id"));
  const User& user = *c.caller.user;
  auto guard = c.svc.repo.guard();
  const auto set = setId ? c.svc.repo.findPhotoset(*setId) : std::nullopt;
  if (!set || set->owner != user.nsid) return photosetNotFound();
  const auto photo = photoId ? c.svc.repo.findPhoto(*photoId) : std::nullopt;
  if (!photo || photo->owner != user.nsid) return photoNotFound();
  if (!c.svc.repo.addPhotoToSet(set->id, photo->id)) return Answer::failure(3, "Photo already in set");
  return Answer::success();
}

Answer photosetsGetPhotos(MethodCall& c) {
  const auto setId = parseId(findParam(c.params, "photoset_id"));
  auto guard = c.svc.repo.guard();
  const auto set = setId ? c.svc.repo.findPhotoset(*setId) : std::nullopt;
  if (!set) return photosetNotFound();
  const auto owner = c.svc.repo.findUserByNsid(set->owner);
  const bool mine = ownedBy(c.caller, set->owner);
  Element e("photoset");
  std::vector<Element> photos;
  for (const auto& p : c.svc.repo.photosInSet(set->id)) {
    if (!mine && !p.isPublic) continue;
    Element ph("photo");
    ph.attr("id", std::to_string(p.id))
        .attr("secret", p.secret)
        .attr("server", "1")
        .attr("farm", "1")
        .attr("title", p.title)
        .attr("isprimary", p.id == set->primaryPhoto ? "1" : "0")
        .attr("ispublic", std::to_string(p.isPublic))
        .attr("isfriend", std::to_string(p.isFriend))
        .attr("isfamily", std::to_string(p.isFamily));
    photos.push_back(std::move(ph));
  }
  const std::string total = std::to_string(photos.size());
  e.attr("id", std::to_string(set->id))
      .attr("primary", std::to_string(set->primaryPhoto))
      .attr("owner", set->owner)
      .attr("ownername", owner ? owner->username : std::string())
      .attr("page", "1")
      .attr("per_page", "500")
      .attr("perpage", "500")
      .attr("pages", "1")
      .attr("title", set->title)
      .attr("total", total);
  e.listOf("photo");
  e.children = std::move(photos);
  return Answer::success({std::move(e)});
}

}  // namespace sandbox
