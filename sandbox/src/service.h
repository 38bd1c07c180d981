// Everything a request handler needs: options, the store, the fault switches and the
// address the service answers at.
#pragma once

#include <filesystem>
#include <string>

#include "faults.h"
#include "options.h"
#include "repository.h"

namespace sandbox {

struct Service {
  Service(Options opts, std::filesystem::path storeDir)
      : options(std::move(opts)), repo(options.db), store(std::move(storeDir)) {}

  Options options;
  Repository repo;
  FaultSwitches faults;
  std::filesystem::path store;
  std::string adminSecret;
  std::string baseUrl;  // "http://127.0.0.1:PORT", known once bound

  std::string photoPageUrl(const std::string& nsid, int64_t photoId) const {
    return baseUrl + "/photos/" + nsid + "/" + std::to_string(photoId) + "/";
  }
};

}  // namespace sandbox
