#include "bundle_registry.h"

namespace quorvelle::cf {

BundleRegistry& BundleRegistry::instance() {
  // Never destroyed: code of this module may still ask for bundles while static objects
  // of the process are being torn down, and bundle code is never unloaded anyway.
  static BundleRegistry* registry = new BundleRegistry;
  return *registry;
}

std::shared_ptr<Bundle> BundleRegistry::atLocation(const std::filesystem::path& canonicalLocation) {
  std::lock_guard lock(mutex_);
  auto it = bundles_.find(canonicalLocation);
  if (it != bundles_.end()) return it->second;
  std::shared_ptr<Bundle> bundle(new Bundle(canonicalLocation));
  bundles_.emplace(canonicalLocation, bundle);
  return bundle;
}

std::shared_ptr<Bundle> BundleRegistry::findIdentifier(std::string_view identifier) {
  std::lock_guard lock(mutex_);
  for (const auto& [location, bundle] : bundles_)
    if (!bundle->identifier().empty() && bundle->identifier() == identifier) return bundle;
  return nullptr;
}

}  // namespace quorvelle::cf
