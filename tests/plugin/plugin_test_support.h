// A real easel host with one copy of the plug-in package loaded, and what the stand-in
// interface module inside that package recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "easel/host.h"
#include "fixture_calls.h"

namespace plugintest {

// packages/<name>/Quorvelle.plugin as the build laid it out: good, missing, not_loadable,
// no_entry, throws, no_appkit, empty_word.
std::filesystem::path fixturePackage(const std::string& name);
std::filesystem::path fixtureModuleLibrary(const std::string& name);

// The counters of the stand-in module of package `name`, or null while it is not loaded.
FixtureCalls* loadedModuleCalls(const std::string& name);

class PluginHost {
 public:
  // Loads the package into a new host, which sends "Startup" and then 'Ntfy'.
  // `beforeLoad` runs on the new host before the package is loaded (e.g. to shape its menu bar).
  explicit PluginHost(const std::string& fixture, easel::Faults faults = {},
                      const std::function<void(easel::Host&)>& beforeLoad = {});
  ~PluginHost();

  easel::Host& host() { return *host_; }
  easel::Plugin& plugin() { return *plugin_; }
  int32_t startupResult() const { return startupResult_; }

  int32_t call(const std::string& caller, const std::string& selector);
  int32_t doIt() { return call(easel::kAutomationCaller, "Do It"); }
  int32_t about() { return call(easel::kInterfaceCaller, "About"); }
  FixtureCalls* calls() { return loadedModuleCalls(fixture_); }

  // Sends "Shutdown" through the host and answers what the plug-in left behind.
  easel::LeakReport shutDownAndReport();

 private:
  std::string fixture_;
  std::unique_ptr<easel::Host> host_;
  easel::Plugin* plugin_ = nullptr;
  int32_t startupResult_ = 0;
};

}  // namespace plugintest
