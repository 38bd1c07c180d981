#include "errors.h"
#include "methods.h"

namespace sandbox {

namespace {
std::string kb(int64_t bytes) { return std::to_string(bytes < 0 ? bytes : bytes / 1024); }
std::string countOrLots(int64_t max, int64_t used) {
  if (max == kUnlimited) return "lots";
  return std::to_string(max > used ? max - used : 0);
}
}  // namespace

Answer peopleGetUploadStatus(MethodCall& c) {
  const User& u = *c.caller.user;
  const int64_t used = c.svc.repo.usage(u.nsid, currentMonth(nowSeconds()));
  Element user("user");
  user.attr("id", u.nsid).attr("ispro", u.pro ? "1" : "0");
  user.add(Element("username").setText(u.username));

  Element bandwidth("bandwidth");
  if (u.bandwidthMaxBytes == kUnlimited) {
    bandwidth.attr("maxbytes", "0").attr("maxkb", "0");
    bandwidth.attr("usedbytes", std::to_string(used)).attr("usedkb", kb(used));
    bandwidth.attr("remainingbytes", "-1").attr("remainingkb", "-1").attr("unlimited", "1");
  } else {
    const int64_t remaining = u.bandwidthMaxBytes > used ? u.bandwidthMaxBytes - used : 0;
    bandwidth.attr("maxbytes", std::to_string(u.bandwidthMaxBytes)).attr("maxkb", kb(u.bandwidthMaxBytes));
    bandwidth.attr("usedbytes", std::to_string(used)).attr("usedkb", kb(used));
    bandwidth.attr("remainingbytes", std::to_string(remaining)).attr("remainingkb", kb(remaining));
    bandwidth.attr("unlimited", "0");
  }
  user.add(std::move(bandwidth));
  user.add(Element("filesize")
               .attr("maxbytes", std::to_string(u.filesizeMaxBytes))
               .attr("maxkb", kb(u.filesizeMaxBytes)));
  const int64_t sets = c.svc.repo.photosetCount(u.nsid);
  user.add(Element("sets").attr("created", std::to_string(sets)).attr("remaining", countOrLots(u.setsMax, sets)));
  // Videos cannot be uploaded here; the count stays 0.
  user.add(Element("videos").attr("uploaded", "0").attr("remaining", countOrLots(u.videosMax, 0)));
  return Answer::success({std::move(user)});
}

Answer testEcho(MethodCall& c) {
  std::vector<Element> out;
  for (const auto& [k, v] : c.params) {
    if (k == "api_sig" || k == "auth_token") continue;
    // Names are echoed as elements, so only those that make valid element names.
    bool valid = !k.empty() && !std::isdigit(static_cast<unsigned char>(k[0])) && k.size() <= 64;
    for (unsigned char ch : k)
      if (!std::isalnum(ch) && ch != '_' && ch != '-' && ch != '.') valid = false;
    if (valid) out.push_back(Element(k).setText(v));
  }
  return Answer::success(std::move(out));
}

Answer testLogin(MethodCall& c) {
  Element user("user");
  user.attr("id", c.caller.user->nsid);
  user.add(Element("username").setText(c.caller.user->username));
  return Answer::success({std::move(user)});
}

}  // namespace sandbox
